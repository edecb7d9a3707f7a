#pragma once

#include <QStringList>
#include <cstdint>

#include "platform/data/CallingConvention.h"

class QString;
class QWidget;

// The host's sibling-library entry points the host context reaches by name. Strings are UTF-8;
// string lists are the shared class library's (QStringList).

// qvCommon.dll: fills both lists in step (each may be null) and returns the entry count, 0 or
// less for none.
using FillDictionaryToItemsProc = std::int32_t(QV_STDCALL *)(const char *dictName,
                                                             QStringList *values,
                                                             QStringList *captions);
inline constexpr const char kFillDictionaryToItems[] = "FillDictionaryToItems";

// qvCommon.dll: the database's current date and time as an OLE Automation date.
using GetDatabaseDateProc = double(QV_STDCALL *)();
inline constexpr const char kGetDatabaseDate[] = "GetDatabaseDate";

// qvSkin.dll: applies the host's look to a dialog.
using SkinDialogFormProc = void(QV_STDCALL *)(QWidget *form, std::int32_t param);
inline constexpr const char kSkinDialogForm[] = "SkinDialogForm";

inline constexpr const char kQvCommonDll[] = "qvCommon.dll";
inline constexpr const char kQvSkinDll[] = "qvSkin.dll";

// qvLiquidate.dll: resolves an exception; `message` receives why it could not. The texts are
// in-out.
using LiquidateUseInputProc = bool(QV_STDCALL *)(std::int32_t accountSet, std::int32_t errCode,
                                                 QString *errText, QString *message);
inline constexpr const char kLiquidateUseInput[] = "LiquidateUseInput";
inline constexpr const char kQvLiquidateDll[] = "qvLiquidate.dll";

// The error codes the clearing library handles.
inline constexpr std::int32_t kClearingErrCodeFirst = -90020;
inline constexpr std::int32_t kClearingErrCodeLast = -90001;
inline constexpr bool IsClearingErrCode(std::int32_t code) {
    return code >= kClearingErrCodeFirst && code <= kClearingErrCodeLast;
}
