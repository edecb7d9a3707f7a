// The host context looks the host libraries' entry points up by name and calls them through its
// own pointer types; the libraries declare them again. Each pair must agree in name and type, or
// this file does not compile.

#include <string_view>
#include <type_traits>

#include "context/HostEntryPoints.h"
#include "host/libs/qvCommonExports.h"
#include "host/libs/qvLiquidateExports.h"
#include "host/libs/qvSkinExports.h"

#define QV_SAME_ENTRY_POINT(name)                                                \
    static_assert(std::is_same_v<decltype(&::name), name##Proc>, #name " type"); \
    static_assert(std::string_view(k##name) == #name, #name " name")

QV_SAME_ENTRY_POINT(FillDictionaryToItems);
QV_SAME_ENTRY_POINT(GetDatabaseDate);
QV_SAME_ENTRY_POINT(SkinDialogForm);
QV_SAME_ENTRY_POINT(LiquidateUseInput);
