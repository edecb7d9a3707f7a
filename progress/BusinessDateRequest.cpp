/*
 * Builds the XML parameter that carries a business date as a whole-day number, and can send it to
 * the host with a warning box on failure.
 */
#include "progress/BusinessDateRequest.h"

#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"

std::string BusinessDateRequest(double businessDate) {
    return "<Param Ywrq=\"" + std::to_string(Trunc(businessDate)) + "\" />";
}

bool callForBusinessDate(const std::string &method, double businessDate,
                         const std::string &errorCaption, Variant &reply, std::string *errorText) {
    std::string error;
    if (BussinessMethod(method, BusinessDateRequest(businessDate), reply, error) >= 0)
        return true;
    // Copied before the box opens; an empty error text is passed on too, but shows no box.
    if (errorText)
        *errorText = error;
    if (!error.empty())
        qvMsgBox(error, errorCaption, kMbIconWarning);
    return false;
}

std::string BackgroundRequest(double businessDate, bool twoBlanks) {
    return std::string(twoBlanks ? "<Param  Ywrq=\"" : "<Param Ywrq=\"") +
           std::to_string(Trunc(businessDate)) + "\" />";
}
