#include "module/ModuleStart.h"

#include <exception>

#include "context/SharedSettings.h"

namespace {

std::string &startError() {
    static std::string text;
    return text;
}

}  // namespace

void StartModule() noexcept {
    try {
        startError().clear();
        OpenSharedSettings(ApplicationHandle());
    } catch (const std::exception &error) {
        startError() = error.what();
    } catch (...) {
        startError() = "模块启动失败";
    }
}

void StopModule() noexcept {
    CloseSharedSettings();
}

const std::string &ModuleStartError() noexcept {
    return startError();
}
