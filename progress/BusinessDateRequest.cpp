#include "progress/BusinessDateRequest.h"

#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"

std::string BusinessDateRequest(double businessDate) {
    return "<Param Ywrq=\"" + std::to_string(Trunc(businessDate)) + "\" />";
}

bool CallForBusinessDate(const std::string &method, double businessDate,
                         const std::string &errorCaption, Variant &reply) {
    std::string error;
    if (BussinessMethod(method, BusinessDateRequest(businessDate), reply, error) >= 0)
        return true;
    if (!error.empty())
        qvMsgBox(error, errorCaption, kMbIconWarning);
    return false;
}
