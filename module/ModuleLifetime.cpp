// The module's start and unload: run by the loader when the host opens and closes the library
// (the host creates its application object first, so the application handle is known here).

#include "hostapi/qvLib.h"
#include "module/GridColorSource.h"
#include "module/ModuleStart.h"
#include "platform/widgets/EventGuard.h"
#include "progress/ProgressUnitState.h"

namespace {

struct ModuleLifetime {
    ModuleLifetime() {
        // The unit states are made first, so they outlive this object: statics go in the
        // reverse order of their making, and the unload below still needs them.
        ProgressUnit();
        ZZJDZLUnit();
        StartModule();
        // Errors that reach an event handler are shown the host's way, through its message box
        // (which the host may replace).
        SetApplicationErrorHandler(
            [](const std::string &message) { qvMsgBox(message, "错误", kMbIconWarning); });
        InstallGridColorSource();
    }
    ~ModuleLifetime() {
        RemoveGridColorSource();
        ReleaseFrameUnits();
        SetApplicationErrorHandler({});
        StopModule();
    }
    ModuleLifetime(const ModuleLifetime &) = delete;
    ModuleLifetime &operator=(const ModuleLifetime &) = delete;
};

const ModuleLifetime g_lifetime;

}  // namespace
