/*
 * Turns the command line into a ListOptions and holds the usage text that goes with it. Parsing
 * fills the options first and checks export path and database URL afterwards, so a bad argument
 * raises Exception before main creates the application or run opens a database.
 */
#include "host/list/ListOptions.h"

#include "host/libs/OptionValue.h"
#include "host/service/DatabaseUrl.h"
#include "listframe/core/TableExport.h"
#include "platform/data/Exceptions.h"

ListOptions ParseListOptions(const QStringList &arguments) {
    ListOptions options;
    auto value = [&](qsizetype &i) { return OptionValue(arguments, i); };
    // Starts at 1 because main passes argv whole, program name included. An option given twice
    // keeps its last value, and --help does not end the loop: an unknown option after it still
    // raises.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg == QLatin1String("--db"))
            options.database = value(i);
        else if (arg == QLatin1String("--user"))
            options.user = value(i);
        else if (arg == QLatin1String("--screenshot"))
            options.screenshot = value(i);
        else if (arg == QLatin1String("--export"))
            options.exportPath = value(i);
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            options.help = true;
        else
            throw Exception("未知选项：" + arg.toStdString());
    }
    // Checked after the loop, so just the last --export path counts.
    if (!options.exportPath.isEmpty() && !ExportFormatOfPath(options.exportPath.toStdString()))
        throw Exception("--export 只接受 .xlsx 或 .csv 文件：" + options.exportPath.toStdString());
    // The parsed result is dropped; options.database keeps its text for PrepareListDatabase.
    if (isDatabaseUrl(options.database))
        parseDatabaseUrl(options.database);  // a bad URL is told before anything starts
    return options;
}

// Ends in a newline, since main prints it with a bare "%s".
QString ListUsage() {
    return QStringLiteral(
        "用法：qvlist [--db 文件|postgresql://用户@主机:端口/数据库] [--user 用户]\n"
        "             [--screenshot 图片] [--export 文件.xlsx|文件.csv]\n"
        "  --db 文件          显示此 SQLite 数据库的账套；文件不存在时创建演示数据库\n"
        "                     （默认：qvhost 的演示数据库）\n"
        "  --db postgresql://角色@主机:端口/数据库\n"
        "                     显示 PostgreSQL 服务器上的数据库（用 qvhost --create-demo 创建）；\n"
        "                     密码从 ~/.pgpass（PGPASSFILE）、服务文件或 PGPASSWORD "
        "读取，不可写在地址中\n"
        "  --user 用户        以“用户列表”中的此用户（代码或名称）操作（默认：列表第一项）；\n"
        "                     只用于 SQLite 数据库（用户名由使用者自报）；在 PostgreSQL 上\n"
        "                     用户即登录角色\n"
        "  --screenshot 图片  列表加载后把窗口保存为 PNG 并退出（无需显示器）\n"
        "  --export 文件      不开窗口，把账套列表导出为 .xlsx 或 .csv 文件后退出\n");
}
