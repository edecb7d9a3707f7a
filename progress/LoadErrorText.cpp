/*
 * Translates each text as a whole pattern before filling it in, so a translation may reorder its
 * placeholders.
 */
#include "progress/LoadErrorText.h"

#include <QCoreApplication>

std::string methodFailedText(const std::string &method) {
    return QCoreApplication::translate("LoadErrorText", "业务方法 %1 执行失败")
        .arg(QString::fromStdString(method))
        .toStdString();
}

std::string unreadableReplyText(const std::string &method, const std::string &reason) {
    // One arg() call fills both: a "%2" inside `method` stays as it is.
    return QCoreApplication::translate("LoadErrorText", "业务方法 %1 的返回无法读取：%2")
        .arg(QString::fromStdString(method), QString::fromStdString(reason))
        .toStdString();
}
