/*
 * Looks the host's export up by name on each call, so no pointer is kept.
 */
#include "progress/HostAction.h"

#include "hostapi/keloLib.h"

void sendHostAction(const char *action, const SwitchRec &record) {
    const auto callback =
        reinterpret_cast<FindActionCallBackProc>(GetHostProcAddress(kFindActionCallBack));
    if (callback)
        callback(action, "Valuate", 1, record);
}
