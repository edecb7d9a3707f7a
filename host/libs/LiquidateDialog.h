#pragma once

#include <QString>
#include <cstdint>

#include "host/libs/qvLiquidateExports.h"

// Asks the user whether the exception is to be marked resolved: through the installed hook
// when there is one, else in a small modal dialog. False when declined or when nobody can be
// asked (no user-interface thread).
bool ConfirmLiquidate(std::int32_t accountSet, std::int32_t errCode, const QString &errText);

// Replaces the dialog (nullptr restores it).
void SetConfirmLiquidateHook(LiquidateConfirmHook hook, void *context);
