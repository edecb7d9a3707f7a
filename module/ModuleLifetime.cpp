// The module's start and unload: run by the loader when the host opens and closes the library
// (the host creates its application object first, so the application handle is known here).

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "hostapi/qvLib.h"
#include "module/GridColorSource.h"
#include "module/ModuleStart.h"
#include "platform/widgets/EventGuard.h"
#include "progress/BackgroundWorker.h"
#include "progress/ProgressUnitState.h"

namespace {

// How long the unload waits for background loads still running: their remaining work is at most
// one request already sent to the host's gateway.
constexpr std::chrono::seconds kWorkerStopLimit{30};

struct ModuleLifetime {
    ModuleLifetime() {
        // The unit states and the worker list are made first, so they outlive this object: statics
        // go in the reverse order of their making, and the unload below still needs them.
        progressUnit();
        zzjdzlUnit();
        TBackgroundWorker::liveCount();
        StartModule();
        // Errors that reach an event handler are shown the host's way, through its message box
        // (which the host may replace).
        SetApplicationErrorHandler(
            [](const std::string &message) { qvMsgBox(message, "错误", kMbIconWarning); });
        InstallGridColorSource();
    }
    ~ModuleLifetime() {
        // The module's code is unmapped right after this: no thread may still be running in it.
        if (!TBackgroundWorker::stopAll(kWorkerStopLimit)) {
            // A request that does not return holds a thread inside code about to disappear; the
            // process would crash at some later, unrelated point. Stop it here, saying why.
            std::fprintf(stderr, "qvWorkProgress: 卸载模块时后台加载在 %lld 秒内未结束，进程终止\n",
                         static_cast<long long>(kWorkerStopLimit.count()));
            std::fflush(stderr);
            std::abort();
        }
        RemoveGridColorSource();
        releaseFrameUnits();
        SetApplicationErrorHandler({});
        StopModule();
    }
    ModuleLifetime(const ModuleLifetime &) = delete;
    ModuleLifetime &operator=(const ModuleLifetime &) = delete;
};

const ModuleLifetime g_lifetime;

}  // namespace
