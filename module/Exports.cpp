/*
 * Gives the host its C entry points for creating the two frames and for asking why a creation
 * failed. Both creators run createFrame(), which refuses when the module's start failed and
 * otherwise builds, docks and initialises the frame. The error text is one string shared by both.
 */
#include <QCoreApplication>
#include <QString>
#include <exception>
#include <string>

#include "module/DockClient.h"
#include "module/ModuleStart.h"
#include "module/qvWorkProgress.h"
#include "progress/qvProgressFrame.h"
#include "progress/qvZZJDZLFrame.h"

namespace {

std::string &lastError() {
    static std::string text;
    return text;
}

template <typename Frame>
QWidget *createFrame(QWidget *parent, std::int32_t *result) noexcept {
    if (result)
        *result = 0;
    try {
        lastError().clear();
        if (!ModuleStartError().empty()) {
            lastError() = ModuleStartError();
            return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
    // Declared outside the try so that the delete below reaches a frame whose docking or
    // initialising threw; if the constructor threw, it is still null and delete does nothing.
    Frame *frame = nullptr;
    try {
        frame = new Frame(parent);
        frame->setObjectName(QString());
        DockClient(frame, parent);
        frame->InitFrame(true);
        return frame;
    } catch (const std::exception &error) {
        lastError() = error.what();
    } catch (...) {
        lastError() = QCoreApplication::translate("Module", "创建窗口失败").toStdString();
    }
    // A half-initialised frame is not handed out; the host learns the error instead.
    delete frame;
    return nullptr;
}

}  // namespace

extern "C" {

QWidget *QV_STDCALL MPfunc_Progress(QWidget *parent, std::int32_t *result) {
    return createFrame<TFrameProgress>(parent, result);
}

QWidget *QV_STDCALL Show_ZZJDZL(QWidget *parent, std::int32_t *result) {
    return createFrame<TFrameZZJDZL>(parent, result);
}

const char *QV_STDCALL qvModuleLastError() {
    return lastError().c_str();
}
}
