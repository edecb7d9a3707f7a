/*
 * Cuts a day number to its whole part and checks that against the 32-bit range before the cast, as
 * casting a double outside the range is undefined.
 */
#include "hostapi/core/Trunc.h"

#include <cmath>
#include <limits>

#include "platform/data/Exceptions.h"
#include "platform/data/ShownText.h"

std::int32_t Trunc(double businessDate) {
    // Truncated before the check, so 2147483647.9 still passes, as 2147483647.
    const double whole = std::trunc(businessDate);
    // NaN fails both comparisons.
    if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
          whole <= std::numeric_limits<std::int32_t>::max()))
        throw EVariantError(formatText(shown::translate("Trunc", "业务日期超出范围：%1"),
                                       {std::to_string(businessDate)}));
    return static_cast<std::int32_t>(whole);
}
