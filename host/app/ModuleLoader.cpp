/*
 * Opens a shared library and resolves three exports into public function pointers, all or nothing:
 * after a failed load the handle and the three pointers are null. The pointers go stale at unload,
 * at the next load and at destruction, so objects that run the library's code must be gone by
 * then.
 */
#include "host/app/ModuleLoader.h"

#include <dlfcn.h>
#include <QCoreApplication>

ModuleLoader::~ModuleLoader() {
    unload();
}

bool ModuleLoader::load(const QString &path, QString &error) {
    // Clearing first means a dlopen that fails cannot leave pointers from an earlier library
    // behind.
    unload();
    m_handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        error = QCoreApplication::translate("ModuleLoader", "无法加载模块：%1")
                    .arg(QString::fromLocal8Bit(dlerror()));
        return false;
    }
    progress = reinterpret_cast<MPfunc_ProgressProc>(dlsym(m_handle, "MPfunc_Progress"));
    overview = reinterpret_cast<Show_ZZJDZLProc>(dlsym(m_handle, "Show_ZZJDZL"));
    lastError = reinterpret_cast<qvModuleLastErrorProc>(dlsym(m_handle, "qvModuleLastError"));
    if (!progress || !overview || !lastError) {
        error = QCoreApplication::translate("ModuleLoader", "模块 %1 缺少入口函数").arg(path);
        unload();
        return false;
    }
    return true;
}

void ModuleLoader::unload() {
    progress = nullptr;
    overview = nullptr;
    lastError = nullptr;
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}
