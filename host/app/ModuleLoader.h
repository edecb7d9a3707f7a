#pragma once

#include <QString>

#include "module/qvWorkProgress.h"

// The module, opened as the original host opens its DLL: by absolute path beside the host
// executable, every symbol bound at once (RTLD_NOW), its exports found by name.
class ModuleLoader {
public:
    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader &) = delete;
    ModuleLoader &operator=(const ModuleLoader &) = delete;

    // False with `error` set when the library or one of its exports is missing.
    bool load(const QString &path, QString &error);
    void unload();

    MPfunc_ProgressProc progress = nullptr;
    Show_ZZJDZLProc overview = nullptr;
    qvModuleLastErrorProc lastError = nullptr;

private:
    void *m_handle = nullptr;
};
