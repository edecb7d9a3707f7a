/*
 * Sends a method call to the business service and parses the XML reply into a recordset, reducing
 * both kinds of failure to a null result with a reason.
 */
#include "host/libs/HostReply.h"

#include <QCoreApplication>

#include "hostapi/keloLib.h"

RecordsetPtr CallForRecordset(const std::string &method, const std::string &param,
                              std::string &error) {
    Variant reply;
    error.clear();
    if (BussinessMethod(method, param, reply, error) < 0) {
        // The service's own message is kept; the general one only fills in when it gave none.
        if (error.empty())
            error = QCoreApplication::translate("HostReply", "%1 调用失败")
                        .arg(QString::fromStdString(method))
                        .toStdString();
        return nullptr;
    }
    std::string reason;
    RecordsetPtr recordset = XmlToRecordSet(reply.takeString(), &reason);
    if (!recordset)
        error = QCoreApplication::translate("HostReply", "%1 的返回数据无法读取：%2")
                    .arg(QString::fromStdString(method), QString::fromStdString(reason))
                    .toStdString();
    return recordset;
}
