#pragma once

// The module's exports, as the host finds them with dlsym in libqvWorkProgress.so.
//
// MPfunc_Progress creates the progress view, Show_ZZJDZL the overview. Each writes 0 through
// `result` when it is not null, creates its frame as a child of `parent` (the parent owns it;
// Qt ties a widget's owner to its parent), gives it an empty objectName, docks it to fill the
// parent and initialises it. The host owns the frame from then on and deletes it before it
// unloads the module.
//
// No exception crosses these functions. When the module's start failed, or creating or
// initialising the frame raised an error, the entry point returns nullptr and
// qvModuleLastError() gives the error text (UTF-8; empty after a call that succeeded; valid
// until the next call of an entry point). `*result` is 0 in every case.

#include <cstdint>

#include "platform/data/CallingConvention.h"
#include "qvWorkProgress_export.h"

class QWidget;

extern "C" {
QV_MODULE_EXPORT QWidget *QV_STDCALL MPfunc_Progress(QWidget *parent, std::int32_t *result);
QV_MODULE_EXPORT QWidget *QV_STDCALL Show_ZZJDZL(QWidget *parent, std::int32_t *result);
QV_MODULE_EXPORT const char *QV_STDCALL qvModuleLastError();
}

using MPfunc_ProgressProc = QWidget *(QV_STDCALL *)(QWidget *parent, std::int32_t *result);
using Show_ZZJDZLProc = QWidget *(QV_STDCALL *)(QWidget *parent, std::int32_t *result);
using qvModuleLastErrorProc = const char *(QV_STDCALL *)();
