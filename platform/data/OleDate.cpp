/*
 * Converts dates between OLE day numbers, calendar parts and ISO text, with OleDateParts as the
 * common middle form. Encoding and decoding go through day numbers counted from 1970 and shifted
 * by kEpochShift. Parsing checks only the shape of the text; encodeOleDate then checks the ranges.
 * Unusable input gives nullopt rather than an exception, except in oleDateNow, which returns 0.
 */
#include "platform/data/OleDate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/data/TextScan.h"

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Days from 1970-01-01 to 1899-12-30.
constexpr std::int64_t kEpochShift = -25'569;

// Proleptic Gregorian day numbers (days since 1970-01-01), after H. Hinnant's algorithms.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: March is month 0 and February 11. For 1899-12-30 this is 275 +
    // 29 = 304, which makes doe 109511 and the result 4 * 146097 + 109511 - 719468 = -25569, the
    // value of kEpochShift.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int &year, int &month, int &day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365. For doe 109511 it is (109511
    // - 75 + 2 - 0) / 365 = 299, and with era 4 the year is 1899.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous March-based year, so they get one year
    // back.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `count` digits.
bool readDigits(std::string_view text, std::size_t &pos, int count, int &value) {
    // The length is checked once up front, so the loop stays inside the text. On failure pos and
    // value may already have changed; callers give up at that point.
    if (pos + static_cast<std::size_t>(count) > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos++];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::optional<double> encodeOleDate(const OleDateParts &p) {
    // The month is tested before daysInMonth, which uses it as an array index.
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > daysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
        p.minute > 59 || p.second < 0 || p.second > 59 || p.millisecond < 0 || p.millisecond > 999)
        return std::nullopt;
    // Subtracting the negative shift adds 25569, so 1970-01-01 becomes day 25569.
    const std::int64_t days =
        daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
        kEpochShift;
    const double fraction =
        static_cast<double>(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond) /
        static_cast<double>(kMsPerDay);
    // Before the epoch the day counts down but the time of day still counts up.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::optional<OleDateParts> decodeOleDate(double oleDate) {
    // 1..9999 in OLE days, with a margin for the fraction.
    if (!std::isfinite(oleDate) || oleDate < -693594.0 || oleDate >= 2958466.0)
        return std::nullopt;
    double whole = std::trunc(oleDate);
    // The absolute value makes the time of day count forward on both sides of the epoch: -2.75 is
    // day -2 at 18:00.
    std::int64_t ms = std::llround(std::fabs(oleDate - whole) * static_cast<double>(kMsPerDay));
    if (ms >= kMsPerDay) {  // rounding reached the next midnight
        ms -= kMsPerDay;
        whole += oleDate < 0 ? -1.0 : 1.0;
    }
    OleDateParts p;
    civilFromDays(static_cast<std::int64_t>(whole) + kEpochShift, p.year, p.month, p.day);
    // Still needed after the first range test: 2958465.999999999 rounds up to midnight of year
    // 10000.
    if (p.year < 1 || p.year > 9999)
        return std::nullopt;
    p.millisecond = static_cast<int>(ms % 1000);
    const auto secs = static_cast<int>(ms / 1000);
    p.second = secs % 60;
    p.minute = secs / 60 % 60;
    p.hour = secs / 3600;
    return p;
}

std::optional<std::string> formatOleDate(double oleDate) {
    auto p = decodeOleDate(oleDate);
    if (!p)
        return std::nullopt;
    // Shown to the second: half a second or more counts as the next one.
    if (p->millisecond >= 500) {
        // Used only if the later time cannot be decoded: the last second of year 9999 is then
        // shown cut, not rounded.
        p->millisecond = 0;
        // Decoding again lets the carry reach minutes and hours: 12:00:59.700 becomes 12:01:00.200
        // and shows as 12:01:00. Before the epoch a later time of day lies farther from zero,
        // hence the negative step.
        const double next = oleDate + (oleDate < 0 ? -0.5 : 0.5) / 86'400.0;
        if (auto q = decodeOleDate(next))
            p = q;
    }
    char buf[32];
    if (p->hour == 0 && p->minute == 0 && p->second == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p->year, p->month, p->day);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p->year, p->month, p->day,
                      p->hour, p->minute, p->second);
    return std::string(buf);
}

std::optional<OleDateParts> parseIsoDateParts(std::string_view text, bool secondsRequired) {
    OleDateParts p;
    std::size_t pos = 0;
    // In each step the bounds test stands before text[pos++], so the order of the conditions
    // matters.
    if (!readDigits(text, pos, 4, p.year) || pos >= text.size() || text[pos++] != '-' ||
        !readDigits(text, pos, 2, p.month) || pos >= text.size() || text[pos++] != '-' ||
        !readDigits(text, pos, 2, p.day))
        return std::nullopt;
    if (pos == text.size())
        return p;
    const char sep = text[pos++];
    if ((sep != ' ' && sep != 'T') || !readDigits(text, pos, 2, p.hour) || pos >= text.size() ||
        text[pos++] != ':' || !readDigits(text, pos, 2, p.minute))
        return std::nullopt;
    if (pos == text.size())
        return secondsRequired ? std::nullopt : std::optional<OleDateParts>(p);
    if (text[pos++] != ':' || !readDigits(text, pos, 2, p.second))
        return std::nullopt;
    if (pos == text.size())
        return p;
    if (text[pos++] != '.' || pos >= text.size())
        return std::nullopt;
    // Milliseconds from up to three digits; further digits are dropped.
    int scale = 100;
    // ".5" gives 500 and ".1239" gives 100 + 20 + 3 = 123; from the fourth digit on scale is 0 and
    // adds nothing.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        p.millisecond += (text[pos++] - '0') * scale;
        scale /= 10;
    }
    if (pos != text.size())
        return std::nullopt;
    return p;
}

std::optional<double> parseOleDate(std::string_view text) {
    const auto parts = parseIsoDateParts(trimScanBlanks(text), false);
    // "2024-02-30" passes the parser and is turned down by encodeOleDate.
    return parts ? encodeOleDate(*parts) : std::nullopt;
}

double oleDateNow() {
    timespec now{};
    std::tm local{};
    // localtime_r fills the caller's own struct rather than a shared buffer. Its years count from
    // 1900 and its months from 0, hence the additions below.
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || !localtime_r(&now.tv_sec, &local))
        return 0.0;
    // A leap second reads as the last second of its minute.
    return encodeOleDate({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, std::min(local.tm_sec, 59),
                          static_cast<int>(now.tv_nsec / 1'000'000)})
        .value_or(0.0);
}
