/*
 * Turns the argument list into a HostOptions in two stages. The loop reads one option at a time
 * and checks only that option's own value; rules between options come after the loop, so the order
 * on the command line does not matter. Any failure is thrown as an Exception, and a repeated
 * option keeps its last value.
 */
#include "host/app/HostOptions.h"

#include <QRegularExpression>

#include "host/libs/OptionValue.h"
#include "host/service/DatabaseUrl.h"
#include "host/service/DemoData.h"
#include "platform/data/Exceptions.h"

namespace {

void parseMonkey(const QString &text, HostOptions &options) {
    // Nine digits at most keep both numbers below the int limit, so the conversions cannot
    // overflow. For example, 7:500 gives seed 7 and 500 events.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9}):(\\d{1,9})$"));
    const auto match = form.match(text);
    // A failed match counts as 0 events, so malformed text and 7:0 end in the same error; a seed
    // of 0 is accepted.
    const int events = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (events <= 0)
        throw Exception("选项 --monkey 的参数应为 种子:事件数（正整数），而不是 " +
                        text.toStdString());
    options.monkeySeed = match.captured(1).toUInt();
    options.monkeyEvents = events;
}

// The options of a database on a PostgreSQL server.
bool parseServerOption(const QString &arg, HostOptions &options) {
    // False tells the caller that the argument is not known here either, and it then reports an
    // unknown option.
    if (arg != QLatin1String("--create-demo"))
        return false;
    options.createDemo = true;
    return true;
}

void checkServerOptions(const HostOptions &options) {
    // The parsed result is dropped; the call is made for the exception it raises.
    if (isDatabaseUrl(options.database))
        parseDatabaseUrl(options.database);  // a bad URL is told before anything starts
    else if (options.createDemo)
        throw Exception("选项 --create-demo 须与 --db postgresql://... 一起使用");
    // Tests for 0 or more because -1 means the option was not given, while 0 is a valid request.
    if (isDatabaseUrl(options.database) && options.demoAccounts >= 0 && !options.createDemo)
        throw Exception("选项 --demo-accounts 在 PostgreSQL 数据库上须与 --create-demo 一起使用");
}

}  // namespace

HostOptions ParseHostOptions(const QStringList &arguments) {
    HostOptions options;
    // The index goes by reference so that OptionValue can move it onto the value, which the loop
    // then does not read as an option.
    auto value = [&](qsizetype &i) { return OptionValue(arguments, i); };
    // Argument 0 is the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg == QLatin1String("--db"))
            options.database = value(i);
        else if (arg == QLatin1String("--screenshot"))
            options.screenshot = value(i);
        else if (arg == QLatin1String("--demo-accounts")) {
            bool ok = false;
            const int count = value(i).toInt(&ok);
            // Negative counts must be refused here, as -1 would later read as an absent option.
            if (!ok || count < 0 || count > kDemoMaxAccountSets)
                throw Exception("选项 --demo-accounts 的账套数须为 0 到 " +
                                std::to_string(kDemoMaxAccountSets) + " 之间的整数：" +
                                arguments[i].toStdString());
            options.demoAccounts = count;
        } else if (arg == QLatin1String("--upgrade-schema"))
            options.upgradeSchema = true;
        else if (arg == QLatin1String("--dump-chart"))
            options.dumpChart = true;
        else if (arg == QLatin1String("--click-bars"))
            options.clickBars = true;
        else if (arg == QLatin1String("--monkey"))
            parseMonkey(value(i), options);
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            options.help = true;
        else if (!parseServerOption(arg, options))
            throw Exception("未知选项：" + arg.toStdString());
    }
    // A count above 0 is proof that --monkey was given, since parseMonkey refuses 0.
    if (options.monkeyEvents > 0 && (!options.screenshot.isEmpty() || options.clickBars))
        throw Exception("选项 --monkey 不能与 --screenshot 或 --click-bars 同时使用");
    // Made only as a new file, so an existing database is never replaced by mistake.
    if (options.demoAccounts >= 0 && options.database.isEmpty())
        throw Exception("选项 --demo-accounts 须与 --db 一起使用，指定要新建的数据库文件");
    if (options.upgradeSchema && (options.createDemo || options.demoAccounts >= 0))
        throw Exception(
            "选项 --upgrade-schema 只用于已有的数据库，不能与 --create-demo 或 "
            "--demo-accounts 同时使用");
    checkServerOptions(options);
    return options;
}

QString HostUsage() {
    // The text holds a literal %2F, which QString::arg would take for a place marker. The limit
    // 1000000 is written out rather than taken from kDemoMaxAccountSets, so the two must be
    // changed together.
    return QStringLiteral(
        "用法：qvhost [--db 文件|postgresql://用户@主机:端口/数据库 [--create-demo]\n"
        "             [--demo-accounts 数量] [--upgrade-schema]]\n"
        "             [--screenshot 图片] [--dump-chart] [--click-bars]\n"
        "  --db 文件          显示此 SQLite 数据库；文件不存在时创建演示数据库\n"
        "                     （默认：用户数据目录中的演示数据库）\n"
        "  --db postgresql://用户@主机:端口/数据库\n"
        "                     显示 PostgreSQL 服务器上的数据库；主机可为套接字目录\n"
        "                     （%2Ftmp%2Fpg 或 ?host=/tmp/pg），或用 ?service=名称；密码从\n"
        "                     ~/.pgpass（PGPASSFILE）、服务文件或 PGPASSWORD 读取，不可写在地址中\n"
        "  --create-demo      在该 PostgreSQL 数据库中创建业务表和演示数据（须尚无业务表）\n"
        "  --demo-accounts 数量  新建的演示数据库含此数量的账套（0 到 1000000）；\n"
        "                     --db 须指定尚不存在的文件，或 PostgreSQL 数据库与 --create-demo\n"
        "  --upgrade-schema   把 --db 指定的已有数据库升级到本程序的版本（每步一个事务；\n"
        "                     PostgreSQL 上须以表的所有者角色运行；演示数据库无需此选项）\n"
        "  --screenshot 图片  首次加载完成后把窗口保存为 PNG 并退出（无需显示器）\n"
        "  --dump-chart       在标准输出打印各图表的序列与数值\n"
        "  --click-bars       首次加载完成后逐一点击各柱，打印所打开视图的账套数后退出\n"
        "  --monkey 种子:数目 测试用：送入该数目的随机按键、点击与滚轮事件后退出\n");
}
