// The test executable's own FindActionCallBack, which the frames find with dlsym as they find
// the host's.

#include "tests/progress/FrameFixture.h"

std::vector<HostActionCall> &HostActionCalls() {
    static std::vector<HostActionCall> calls;
    return calls;
}

extern "C" __attribute__((visibility("default"))) void QV_STDCALL
FindActionCallBack(const char *action, const char *kind, std::int32_t flag, SwitchRec record) {
    HostActionCalls().push_back({action ? action : "", kind ? kind : "", flag, record,
                                 record.StrValue1 ? record.StrValue1 : "<null>",
                                 !record.StrValue2 && !record.StrValue3});
    // The texts belong to the caller: keep no pointer.
    HostActionCalls().back().record.StrValue1 = nullptr;
}
