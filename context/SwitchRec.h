#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/data/CallingConvention.h"

// The record a chart click hands to the host's FindActionCallBack, by value.
//
// The three texts are UTF-8, null meaning empty, and belong to the caller until the call
// returns; the host copies what it keeps. The string fields are pointers, so the record is
// 32 bytes on a 32-bit build (the host ABI's layout, the last 4 bytes padding) and 40 bytes on
// a 64-bit build, where each pointer takes 8 bytes.
struct SwitchRec {
    std::int32_t IntValue1 = 0;
    std::int32_t IntValue2 = 0;  // the clicked index
    double DateValue = 0;        // OLE Automation date
    const char *StrValue1 = nullptr;
    const char *StrValue2 = nullptr;
    const char *StrValue3 = nullptr;
};

static_assert(offsetof(SwitchRec, IntValue1) == 0);
static_assert(offsetof(SwitchRec, IntValue2) == 4);
static_assert(offsetof(SwitchRec, DateValue) == 8);
static_assert(offsetof(SwitchRec, StrValue1) == 16);
static_assert(offsetof(SwitchRec, StrValue2) == 16 + sizeof(void *));
static_assert(offsetof(SwitchRec, StrValue3) == 16 + 2 * sizeof(void *));
static_assert(sizeof(void *) == 8 ? sizeof(SwitchRec) == 40 : sizeof(SwitchRec) == 32);

// The host executable's export (found with GetHostProcAddress): action "Zzjdjk" or "ZZJDZL",
// kind "Valuate", flag 1.
using FindActionCallBackProc = void(QV_STDCALL *)(const char *action, const char *kind,
                                                  std::int32_t flag, SwitchRec record);
inline constexpr const char kFindActionCallBack[] = "FindActionCallBack";
