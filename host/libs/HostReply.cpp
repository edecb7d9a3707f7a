#include "host/libs/HostReply.h"

#include "hostapi/keloLib.h"

RecordsetPtr CallForRecordset(const std::string &method, const std::string &param,
                              std::string &error) {
    Variant reply;
    error.clear();
    if (BussinessMethod(method, param, reply, error) < 0) {
        if (error.empty())
            error = method + " 调用失败";
        return nullptr;
    }
    std::string reason;
    RecordsetPtr recordset = XmlToRecordSet(reply.takeString(), &reason);
    if (!recordset)
        error = method + " 的返回数据无法读取：" + reason;
    return recordset;
}
