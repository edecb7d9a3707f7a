#pragma once

// Entry point of libqvLiquidate.so (found by name as "qvLiquidate.dll").

#include <QString>
#include <cstdint>

#include "platform/data/CallingConvention.h"
#include "qvLiquidate_export.h"

extern "C" {
// Answers the confirmation instead of the dialog (tests, unattended runs); true confirms.
using LiquidateConfirmHook = bool (*)(void *context, std::int32_t accountSet, std::int32_t errCode,
                                      const QString *errText);
// Replaces the confirmation dialog; a null hook restores it.
QV_LIQUIDATE_EXPORT void QV_STDCALL SetLiquidateConfirmHook(LiquidateConfirmHook hook,
                                                            void *context);

// Shows the exception (account set, error code, error text) of the current business date and
// asks whether to mark it resolved; on confirmation resolves it in the database (business
// method "Liquidate_Exception"). True when it was resolved; false when the user declined
// (`message` untouched) or when the database refused (`message` says why: read-only, locked,
// no longer open). Both texts are in-out; `errText` is only read.
QV_LIQUIDATE_EXPORT bool QV_STDCALL LiquidateUseInput(std::int32_t accountSet, std::int32_t errCode,
                                                      QString *errText, QString *message);
}
