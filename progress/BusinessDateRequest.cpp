#include "progress/BusinessDateRequest.h"

#include "hostapi/keloLib.h"

std::string BusinessDateRequest(double businessDate) {
    return "<Param Ywrq=\"" + std::to_string(Trunc(businessDate)) + "\" />";
}
