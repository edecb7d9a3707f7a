#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "qvcore_export.h"

// OLE Automation dates: days since 1899-12-30; the fraction is the time of day. For days
// before the epoch the fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00).
struct OleDateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Years 1..9999; out-of-range parts give nullopt.
QV_CORE_EXPORT std::optional<double> encodeOleDate(const OleDateParts &parts);
// Rounded to the millisecond; nullopt for NaN, infinities and dates outside years 1..9999.
QV_CORE_EXPORT std::optional<OleDateParts> decodeOleDate(double oleDate);

// "yyyy-MM-dd", with " hh:mm:ss" when the time of day (to the second) is not 0.
QV_CORE_EXPORT std::optional<std::string> formatOleDate(double oleDate);
// The parts of "yyyy-MM-dd", optionally followed by a blank or a "T" and "hh:mm", then ":ss"
// (required when `secondsRequired`) and ".fraction" (kept to the millisecond). No blanks around;
// the parts are not range-checked (encodeOleDate does that).
QV_CORE_EXPORT std::optional<OleDateParts> parseIsoDateParts(std::string_view text,
                                                             bool secondsRequired);
// "yyyy-MM-dd" with an optional time "hh:mm[:ss[.fff]]" after a blank or a "T"; blanks around
// are allowed.
QV_CORE_EXPORT std::optional<double> parseOleDate(std::string_view text);

// The local clock's date and time now, to the millisecond; 0 if the clock cannot be read.
QV_CORE_EXPORT double oleDateNow();
