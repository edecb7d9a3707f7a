#pragma once

// Entry point of libqvLiquidate.so (found by name as "qvLiquidate.dll").

#include <QString>
#include <cstdint>

#include "platform/data/CallingConvention.h"
#include "qvLiquidate_export.h"

extern "C" {
// Resolves the exception (account set, error code, error text) of the current business date
// in the database (business method "Liquidate_Exception"). True when it was resolved; false
// with `message` set when it could not be (the gateway's error, or no open exception of that
// kind). Both texts are in-out; `errText` is only read.
QV_LIQUIDATE_EXPORT bool QV_STDCALL LiquidateUseInput(std::int32_t accountSet, std::int32_t errCode,
                                                      QString *errText, QString *message);
}
