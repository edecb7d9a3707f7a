// The module's start and unload: run by the loader when the host opens and closes the library
// (the host creates its application object first, so the application handle is known here).

#include "module/ModuleStart.h"
#ifdef QV_HAVE_GRID_COLORS
#include "module/GridColorSource.h"
#endif
#include "progress/ProgressUnitState.h"

namespace {

struct ModuleLifetime {
    ModuleLifetime()
    {
        StartModule();
#ifdef QV_HAVE_GRID_COLORS
        InstallGridColorSource();
#endif
    }
    ~ModuleLifetime()
    {
#ifdef QV_HAVE_GRID_COLORS
        RemoveGridColorSource();
#endif
        ReleaseFrameUnits();
        StopModule();
    }
    ModuleLifetime(const ModuleLifetime &) = delete;
    ModuleLifetime &operator=(const ModuleLifetime &) = delete;
};

const ModuleLifetime g_lifetime;

}  // namespace
