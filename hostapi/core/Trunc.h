#pragma once

#include <cstdint>

#include "qvcore_export.h"

// The business date's whole-day number (truncation toward zero); raises EVariantError when the
// value is outside the 32-bit range. Offered to the module through keloLib's header.
QV_CORE_EXPORT std::int32_t Trunc(double businessDate);
