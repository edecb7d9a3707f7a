#include "host/service/DatabaseBusy.h"

#include <QString>

namespace {

// Whole seconds as they are; a sub-second lock timeout (set by tests) with one decimal.
std::string seconds(int milliseconds) {
    if (milliseconds % 1000 == 0)
        return std::to_string(milliseconds / 1000);
    return QString::number(milliseconds / 1000.0, 'f', 1).toStdString();
}

enum class Wait { None, Lock, Statement };

Wait waitOf(const QSqlError &error, DatabaseKind kind) {
    const QString code = error.nativeErrorCode();
    if (kind == DatabaseKind::Postgres) {
        if (code == QLatin1String("55P03"))  // lock_not_available
            return Wait::Lock;
        if (code == QLatin1String("57014"))  // query_canceled
            return Wait::Statement;
        return Wait::None;
    }
    // Extended result codes carry the primary one in their low byte.
    bool ok = false;
    const int primary = code.toInt(&ok) & 0xff;
    if (!ok)
        return Wait::None;
    if (primary == 5 || primary == 6)  // SQLITE_BUSY, SQLITE_LOCKED
        return Wait::Lock;
    if (primary == 9)  // SQLITE_INTERRUPT: the service's deadline
        return Wait::Statement;
    return Wait::None;
}

}  // namespace

int statementTimeoutS(const DatabaseSettings &settings, bool write) {
    return write ? settings.writeTimeoutS : settings.readTimeoutS;
}

std::optional<std::string> databaseBusyText(const QSqlError &error,
                                            const DatabaseSettings &settings, bool write) {
    switch (waitOf(error, settings.kind())) {
        case Wait::Lock:
            return "数据库忙：数据被其他连接锁定，等待超过 " + seconds(settings.lockTimeoutMs) +
                   " 秒，请稍后重试";
        case Wait::Statement:
            return std::string("数据库忙：") + (write ? "写入" : "查询") + "未能完成，等待超过 " +
                   std::to_string(statementTimeoutS(settings, write)) + " 秒，请稍后重试";
        case Wait::None:
            break;
    }
    return std::nullopt;
}
