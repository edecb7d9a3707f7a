/*
 * Turns the command line into a LoadOptions in a single pass: each recognised option overwrites a
 * default, and a value is checked before it is stored. Numeric values go through one range check,
 * and failures raise an Exception that quotes the offending text. The database requirement is
 * tested only after the loop, so the order of the options does not matter.
 */
#include "host/tools/qvload/LoadOptions.h"

#include "host/libs/OptionValue.h"
#include "platform/data/Exceptions.h"

namespace {

// Both bounds are inclusive. Empty text, text that is not an integer and a value too large for an
// int all clear `ok`, so they raise the same message as a number out of range.
int number(const QString &option, const QString &text, int lowest, int highest) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < lowest || n > highest)
        throw Exception("选项 " + option.toStdString() + " 须为 " + std::to_string(lowest) +
                        " 到 " + std::to_string(highest) + " 之间的整数：" + text.toStdString());
    return n;
}

}  // namespace

LoadOptions ParseLoadOptions(const QStringList &arguments) {
    LoadOptions options;
    // The index goes by reference, so OptionValue can move the loop past the value it takes.
    auto value = [&](qsizetype &i) { return OptionValue(arguments, i); };
    // Element 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString arg = arguments[i];
        if (arg == QLatin1String("--db")) {
            options.database = value(i);
        } else if (arg == QLatin1String("--desktops")) {
            // The given list replaces the default 10, 50, 200 instead of extending it, and a
            // repeated option replaces the earlier one. In "10,,50" the empty middle piece fails
            // the number check.
            options.desktops.clear();
            for (const QString &n : value(i).split(QLatin1Char(',')))
                options.desktops.push_back(number(arg, n, 1, 2000));
        } else if (arg == QLatin1String("--seconds")) {
            options.seconds = number(arg, value(i), 1, 86400);
        } else if (arg == QLatin1String("--period-ms")) {
            options.periodMs = number(arg, value(i), 0, 600000);
        } else if (arg == QLatin1String("--writers")) {
            options.writerPercent = number(arg, value(i), 0, 100);
        } else if (arg == QLatin1String("--create-demo")) {
            options.createDemo = true;
        } else if (arg == QLatin1String("--demo-accounts")) {
            options.accountSets = number(arg, value(i), 1, 1000000);
        } else if (arg == QLatin1String("--stage-changes")) {
            // The lower bound of 0 keeps the default -1 out of the user's reach, so -1 can only
            // mean that no rate was given.
            options.stageChanges = number(arg, value(i), 0, 100000);
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else {
            throw Exception("未知选项：" + arg.toStdString());
        }
    }
    if (options.database.isEmpty() && !options.help)
        throw Exception("须用 --db 指定数据库");
    return options;
}

QString LoadUsage() {
    return QStringLiteral(
        "用法：qvload --db postgresql://用户@主机:端口/数据库 [--create-demo [--demo-accounts N]]\n"
        "              [--desktops 10,50,200] [--seconds S] [--period-ms P] [--writers 百分比]\n"
        "              [--stage-changes 每秒次数]\n"
        "  每个模拟桌面一个线程、一个数据库连接，每 P 毫秒刷新一次看板（ProcessOverview、\n"
        "  "
        "ProcessException、ZZJDZL_Chart_List）；其中一部分桌面还清除异常（Liquidate_Exception）。\n"
        "  同时后台按真实速率推进做账进度（每个账套一天十小时走完八个阶段，10 万账套约每秒 22 "
        "次；\n"
        "  --stage-changes 另定每秒次数，0 不推进）。\n"
        "  每轮结束后打印每秒请求数、各方法的 p50/p99 延迟、错误数、每次刷新的服务器 CPU 时间和\n"
        "  收到的字节（PostgreSQL 上取自本机服务器进程的 /proc 与连接的 TCP_INFO），\n"
        "  并用 SQL 核对写入没有丢失或重复。\n");
}
