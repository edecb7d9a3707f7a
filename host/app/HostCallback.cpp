/*
 * Takes an action call, turns it into one line of text and passes it on in a fixed order: standard
 * output, then the reporter, then the handler. Both receivers are process-wide slots that a setter
 * replaces, and an empty one is skipped.
 */
#include "host/app/HostCallback.h"

#include <cstdio>

#include "platform/data/OleDate.h"

namespace {

// A function-local static is constructed on first use, so a setter may run during static
// initialisation too.
std::function<void(const QString &)> &reporter() {
    static std::function<void(const QString &)> report;
    return report;
}

std::function<void(const char *, const SwitchRec &)> &handler() {
    static std::function<void(const char *, const SwitchRec &)> handle;
    return handle;
}

// A null pointer becomes an empty string, so a call without an action or kind can still be
// described.
QString text(const char *value) {
    return value ? QString::fromUtf8(value) : QString();
}

}  // namespace

QString DescribeHostAction(const char *action, const char *kind, std::int32_t flag,
                           const SwitchRec &record) {
    const QString date =
        QString::fromStdString(formatOleDate(record.DateValue).value_or("（无效日期）"));
    QString line = QStringLiteral("FindActionCallBack：动作 %1（%2，%3） 序号 %4 日期 %5")
                       .arg(text(action), text(kind))
                       .arg(flag)
                       .arg(record.IntValue2)
                       .arg(date);
    if (record.StrValue1 && *record.StrValue1)
        line += QStringLiteral(" 负责人 %1").arg(text(record.StrValue1));
    return line;
}

void SetHostActionReporter(std::function<void(const QString &)> report) {
    reporter() = std::move(report);
}

void SetHostActionHandler(std::function<void(const char *, const SwitchRec &)> handle) {
    handler() = std::move(handle);
}

extern "C" void QV_STDCALL FindActionCallBack(const char *action, const char *kind,
                                              std::int32_t flag, SwitchRec record) {
    const QString line = DescribeHostAction(action, kind, flag, record);
    std::printf("%s\n", line.toUtf8().constData());
    // Flushed before the handler runs, so a reader on a pipe sees the line even if the handler
    // takes long.
    std::fflush(stdout);
    if (reporter())
        reporter()(line);
    if (handler())
        handler()(action, record);
}
