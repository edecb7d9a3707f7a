/*
 * Turns a driver's QSqlError into the text shown to the user: a short Chinese statement of what
 * happened, a colon, then the driver's own words. describeSqlError picks the reading of the native
 * code by driver, a result code for SQLite and a SQLSTATE otherwise. Errors raised on purpose by a
 * trigger are checked first and pass through as their bare sentence.
 */
#include "host/service/SqlErrorText.h"

#include "host/service/DatabaseKind.h"

namespace {

// SQLite reports extended result codes (SQLITE_BUSY_RECOVERY is 261): the low byte is the
// primary code.
int sqlitePrimaryCode(const QSqlError &error) {
    bool ok = false;
    // 261 & 0xff is 5, so SQLITE_BUSY_RECOVERY reads as plain busy. A code that is no number gives
    // -1, which no case matches, so it gets the general text.
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

const char *sqliteLead(int code, const QString &text) {
    switch (code) {
        case 1:  // SQLITE_ERROR: mostly a statement that does not fit the schema
            // Code 1 covers many faults, so the start of SQLite's message has to tell them apart;
            // other wordings get the general statement error.
            if (text.startsWith(QLatin1String("no such table")))
                return "数据库缺少所需的表";
            if (text.startsWith(QLatin1String("no such column")))
                return "数据库缺少所需的列";
            if (text.startsWith(QLatin1String("not authorized")))
                return "不允许的数据库操作";
            return "SQL 语句执行出错";
        case 2:
            return "数据库内部出错";
        case 3:
            return "没有访问数据库的权限";
        case 4:
        case 9:
            return "数据库操作被中止";
        case 5:
        case 6:
            return "数据库被占用，请稍后重试";
        case 7:
            return "内存不足";
        case 8:
            return "数据库不允许写入";
        case 10:
            return "读写数据库文件出错";
        case 11:
            return "数据库文件已损坏";
        case 13:
            return "磁盘已满，无法写入数据库";
        case 14:
            return "无法打开数据库文件";
        case 15:
            return "数据库加锁出错，请稍后重试";
        case 17:
            return "数据库结构已改变，请重试";
        case 18:
            return "数据过大";
        case 19:
            return "数据违反约束";
        case 20:
            return "数据类型不符";
        case 23:
            return "不允许的数据库操作";
        case 26:
            return "数据库文件无效";
        default:
            return "数据库出错";
    }
}

// PostgreSQL's native code is the SQLSTATE.
const char *postgresLead(const QString &state) {
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") ||
        state == QLatin1String("55P03"))
        return "数据库被占用，请稍后重试";
    if (state == QLatin1String("42P01"))
        return "数据库缺少所需的表";
    if (state == QLatin1String("42703"))
        return "数据库缺少所需的列";
    if (state == QLatin1String("42P07"))
        return "数据库中已有同名的表";
    if (state == QLatin1String("25006"))
        return "数据库不允许写入";
    if (state.startsWith(QLatin1String("08")))
        return "无法连接数据库";
    if (state.startsWith(QLatin1String("28")))
        return "数据库拒绝登录";
    // Class 42 as a whole comes after its specific states: tested earlier, it would swallow 42P01,
    // 42703 and 42P07.
    if (state.startsWith(QLatin1String("42")))
        return "SQL 语句执行出错";
    return "数据库出错";
}

// A refusal the account-set rules raise (RAISE(ABORT) in a SQLite trigger, RAISE EXCEPTION in a
// PostgreSQL one) is a sentence written for the user: it stands alone.
bool raisedByRule(const QSqlError &error, DatabaseKind kind) {
    constexpr int kSqliteConstraintTrigger = 1811;
    // Compared with the full extended code: 1811 & 0xff is 19, which other constraint failures
    // share.
    if (kind == DatabaseKind::Sqlite)
        return error.nativeErrorCode().toInt() == kSqliteConstraintTrigger;
    return error.nativeErrorCode() == QLatin1String("P0001");
}

}  // namespace

std::string describeSqlError(const QSqlError &error, const QString &driver) {
    const DatabaseKind kind = databaseKind(driver);
    if (raisedByRule(error, kind)) {
        // PostgreSQL's text is the whole report ("ERROR:  sentence\nCONTEXT: ...").
        QString sentence = error.databaseText().section(QLatin1Char('\n'), 0, 0).trimmed();
        if (sentence.startsWith(QLatin1String("ERROR:")))
            sentence = sentence.mid(6).trimmed();
        // An empty sentence would tell the user nothing, so such an error falls through to the
        // general form below.
        if (!sentence.isEmpty())
            return sentence.toStdString();
    }
    const QString text = error.text().trimmed();
    const char *lead = kind == DatabaseKind::Sqlite
                           ? sqliteLead(sqlitePrimaryCode(error), error.databaseText())
                           : postgresLead(error.nativeErrorCode());
    return std::string(lead) + "：" + text.toStdString();
}
