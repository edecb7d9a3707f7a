#include "module/GridColorSource.h"

#include "context/SharedSettings.h"
#include "listframe/GridColors.h"

namespace {

TGridColors blockGridColors() {
    if (!SharedSettings())
        return defaultGridColors();
    return {ReadSharedColor(SharedColor::GridBack), ReadSharedColor(SharedColor::GridAltBack),
            ReadSharedColor(SharedColor::GridSelBack),
            ReadSharedColor(SharedColor::GridPendingFont)};
}

}  // namespace

void InstallGridColorSource() noexcept {
    setGridColorSource(&blockGridColors);
}

void RemoveGridColorSource() noexcept {
    setGridColorSource(nullptr);
}
