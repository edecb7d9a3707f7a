/*
 * Runs the module's start and stop steps and keeps the start's error text, turning exceptions into
 * that text.
 */
#include "module/ModuleStart.h"

#include <exception>

#include "context/SharedSettings.h"
#include "dialogs/SelectForm.h"
#include "listframe/FilterDialog.h"

namespace {

std::string &startError() {
    // Made on first use, so it is ready when a static object's constructor calls StartModule()
    // while the library loads.
    static std::string text;
    return text;
}

}  // namespace

void StartModule() noexcept {
    try {
        startError().clear();
        // The list frames' filter command shows the module's condition dialog.
        RegisterSelectForm();
        OpenSharedSettings(ApplicationHandle());
    } catch (const std::exception &error) {
        startError() = error.what();
    } catch (...) {
        startError() = "模块启动失败";
    }
}

void StopModule() noexcept {
    setFilterDialogFactory({});
    CloseSharedSettings();
}

const std::string &ModuleStartError() noexcept {
    return startError();
}
