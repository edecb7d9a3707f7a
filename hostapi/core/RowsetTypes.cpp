/*
 * Turns the attribute texts of a rowset into Variants and back, with the column's RsType choosing
 * the grammar in both directions. parseValueInto calls the small parser for the type, which
 * answers nullopt for a text that does not fit; formatValue checks the kind of the Variant and
 * calls the matching append function. The two sides are tuned to each other: a number column tells
 * integers from floats by the look of the text, so the writing side has to mark its floats.
 * rsTypeFromName and rsTypeName do the same for the type names of the schema. No state is kept
 * between calls.
 */
#include "hostapi/core/RowsetTypes.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "hostapi/core/RowsetXml.h"
#include "hostapi/core/XmlEscape.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/OleDate.h"

namespace rowset {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// from_chars takes a minus but no plus, so a leading '+' is dropped first: "+42" gives 42. It
// skips no blanks either, so " 42" is refused.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text must be used up: "12a" stops at the 'a', and "9223372036854775808", one past the
    // 64-bit range, fails through `ec`.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The XML Schema spellings of the special values; from_chars' own ("inf", "nan(...)") are
// refused so that only what the writer writes is read.
std::optional<double> parseDouble(std::string_view text, bool allowSpecial) {
    if (allowSpecial) {
        // Matched in exact case and before the '+' is dropped, so "inf" and "+INF" go on to the
        // digit check below and are refused there.
        if (text == "INF")
            return std::numeric_limits<double>::infinity();
        if (text == "-INF")
            return -std::numeric_limits<double>::infinity();
        if (text == "NaN")
            return std::numeric_limits<double>::quiet_NaN();
    }
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // Looks at the first character after a minus: "-inf" has an 'i' there and goes no further,
    // while "-.5" passes.
    const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    if (first >= text.size() || !(isDigit(text[first]) || text[first] == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1e999" is out of range and fails through `ec`, so a number too large is refused instead of
    // becoming an infinity.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// yyyy-MM-dd, optionally followed by T (or a blank) and hh:mm:ss[.fraction].
std::optional<double> parseDate(std::string_view text) {
    const auto p = parseIsoDateParts(text, true);
    // The writer's range: earlier OLE dates do not decode.
    if (!p || p->year < 100)
        return std::nullopt;
    return encodeOleDate(*p);
}

// The writer uses the lower-case words; the digits and other letter cases are taken as well. An
// empty text is not false but a misfit.
std::optional<bool> parseBool(std::string_view text) {
    if (text == "1" || equalsIgnoringAsciiCase(text, "true"))
        return true;
    if (text == "0" || equalsIgnoringAsciiCase(text, "false"))
        return false;
    return std::nullopt;
}

void appendInteger(std::string &out, std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminator,
    // so the length comes from `result.ptr`.
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// Shortest text that reads back to the same double.
void appendDouble(std::string &out, double value, bool markAsFloat) {
    // to_chars would spell these "nan" and "inf", which parseDouble refuses.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308.
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
    // 3.0 comes out of to_chars as "3" and, with `markAsFloat`, ends as "3.0"; 1e+22 has its 'e'
    // and stays as it is.
    out += text;
    // A number column reads integer-looking texts as integers: keep a float a float.
    if (markAsFloat && text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

// `width` decimal digits of a part no wider than that (years 1..9999 and the rest in range).
char *putDigits(char *at, int value, int width) {
    // Filled from the right, so that short values get leading zeros: 812 in width 4 gives "0812".
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = static_cast<char>('0' + value % 10);
    return at + width;
}

// yyyy-MM-dd, then Thh:mm:ss and .zzz where they are not 0; written without a formatter, as
// dates fill whole columns of replies.
bool appendDate(std::string &out, double oleDate, bool dateOnly) {
    // Decoded before anything is appended, so a number that is no date leaves `out` as it was.
    const auto p = decodeOleDate(oleDate);
    if (!p)
        return false;
    // The full form, yyyy-MM-ddThh:mm:ss.zzz, is 23 characters.
    char buf[24];
    char *end = putDigits(buf, p->year, 4);
    *end++ = '-';
    end = putDigits(end, p->month, 2);
    *end++ = '-';
    end = putDigits(end, p->day, 2);
    // A Date column drops the time only at midnight, so that no part of a day is lost: 45292 gives
    // 2024-01-01, but 45292.5 gives 2024-01-01T12:00:00. A DateTime column gets its T00:00:00 at
    // midnight too.
    const bool midnight = p->hour == 0 && p->minute == 0 && p->second == 0 && p->millisecond == 0;
    if (!dateOnly || !midnight) {
        *end++ = 'T';
        end = putDigits(end, p->hour, 2);
        *end++ = ':';
        end = putDigits(end, p->minute, 2);
        *end++ = ':';
        end = putDigits(end, p->second, 2);
        if (p->millisecond != 0) {
            *end++ = '.';
            end = putDigits(end, p->millisecond, 3);
        }
    }
    out.append(buf, end);
    return true;
}

// Variants hold the integers of all three sizes as one kind, so the width of the column is checked
// here, on reading and on writing: 40000 fits Integer but not SmallInt. BigInt takes the whole
// 64-bit range.
bool fitsSize(RsType type, std::int64_t value) {
    if (type == RsType::SmallInt)
        return value >= std::numeric_limits<std::int16_t>::min() &&
               value <= std::numeric_limits<std::int16_t>::max();
    if (type == RsType::Integer)
        return value >= std::numeric_limits<std::int32_t>::min() &&
               value <= std::numeric_limits<std::int32_t>::max();
    return true;
}

}  // namespace

// Each case assigns `out` only once its parser has succeeded, which is what keeps it unchanged on
// failure.
bool parseValueInto(RsType type, std::string_view text, Variant &out) {
    switch (type) {
        case RsType::SmallInt:
        case RsType::Integer:
        case RsType::BigInt: {
            const auto v = parseInteger(text);
            if (!v || !fitsSize(type, *v))
                return false;
            out = Variant(*v);
            return true;
        }
        case RsType::Double: {
            const auto v = parseDouble(text, true);
            if (!v)
                return false;
            out = Variant(*v);
            return true;
        }
        case RsType::Numeric: {
            // A text without point or exponent is tried as an integer first, to keep all its
            // digits: "9007199254740993" would end in 2 as a double. One beyond 64 bits, such as
            // "9223372036854775808", falls through and becomes a double.
            if (text.find_first_of(".eE") == std::string_view::npos) {
                if (const auto i = parseInteger(text)) {
                    out = Variant(*i);
                    return true;
                }
            }
            // INF and NaN are refused in a number column, just as formatValue refuses to write
            // them there.
            const auto v = parseDouble(text, false);
            if (!v)
                return false;
            out = Variant(*v);
            return true;
        }
        case RsType::Text:
            out = Variant(text);
            return true;
        case RsType::Date:
        case RsType::DateTime: {
            const auto v = parseDate(text);
            if (!v)
                return false;
            out = Variant::fromDate(*v);
            return true;
        }
        case RsType::Boolean: {
            const auto v = parseBool(text);
            if (!v)
                return false;
            out = Variant(*v);
            return true;
        }
    }
    // Reached only by an RsType value that has no case above.
    return false;
}

std::optional<Variant> parseValue(RsType type, std::string_view text) {
    Variant v;
    if (!parseValueInto(type, text, v))
        return std::nullopt;
    return v;
}

// The kind is checked before an unchecked accessor is used and before anything is appended. Values
// are not converted to make them fit: 3.0 held as a Float is refused in an Integer column, and a
// number in a Text column.
bool formatValue(RsType type, const Variant &value, std::string &out) {
    const VarType vt = value.type();
    switch (type) {
        case RsType::SmallInt:
        case RsType::Integer:
        case RsType::BigInt:
            if (vt != VarType::Integer || !fitsSize(type, value.asIntUnchecked()))
                return false;
            appendInteger(out, value.asIntUnchecked());
            return true;
        // Floats need no ".0" here, as parseValueInto makes a double even of "3" in a Double
        // column.
        case RsType::Double:
            if (vt == VarType::Integer)
                appendInteger(out, value.asIntUnchecked());
            else if (vt == VarType::Float)
                appendDouble(out, value.asDoubleUnchecked(), false);
            else
                return false;
            return true;
        case RsType::Numeric:
            if (vt == VarType::Integer)
                appendInteger(out, value.asIntUnchecked());
            else if (vt == VarType::Float && std::isfinite(value.asDoubleUnchecked()))
                appendDouble(out, value.asDoubleUnchecked(), true);
            else
                return false;
            return true;
        case RsType::Text:
            if (vt != VarType::Text)
                return false;
            appendXmlAttributeEscaped(out, value.textView());
            return true;
        // A plain number is taken as an OLE day number, so the Integer 45292 in a Date column is
        // written as 2024-01-01.
        case RsType::Date:
        case RsType::DateTime: {
            double ole = 0;
            if (vt == VarType::Date || vt == VarType::Float)
                ole = value.asDoubleUnchecked();
            else if (vt == VarType::Integer)
                ole = static_cast<double>(value.asIntUnchecked());
            else
                return false;
            return appendDate(out, ole, type == RsType::Date);
        }
        case RsType::Boolean:
            if (vt != VarType::Boolean)
                return false;
            out += value.asBoolUnchecked() ? "true" : "false";
            return true;
    }
    return false;
}

// Bytes from 0x80 up count as name characters without being decoded, so a Chinese column name
// passes. Digits, '-' and '.' may follow but not lead: "a1" passes, "1a" does not.
bool isPlainXmlName(std::string_view name) {
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the comparison with
        // 0x80.
        const auto c = static_cast<unsigned char>(name[i]);
        const bool start =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool rest = start || isDigit(static_cast<char>(c)) || c == '-' || c == '.';
        if (i == 0 ? !start : !rest)
            return false;
    }
    return true;
}

}  // namespace rowset

// int and i4 share a type, as do r8 and float. The match is exact, so "datetime" is unknown, and
// `type` is left alone when no name matches.
bool rsTypeFromName(std::string_view name, RsType &type) {
    static constexpr struct {
        std::string_view name;
        RsType type;
    } kTypes[] = {
        {"int", RsType::Integer},       {"i4", RsType::Integer},      {"i2", RsType::SmallInt},
        {"i8", RsType::BigInt},         {"r8", RsType::Double},       {"float", RsType::Double},
        {"number", RsType::Numeric},    {"string", RsType::Text},     {"date", RsType::Date},
        {"dateTime", RsType::DateTime}, {"boolean", RsType::Boolean},
    };
    for (const auto &t : kTypes) {
        if (t.name == name) {
            type = t.type;
            return true;
        }
    }
    return false;
}

// Where several names share a type, one is chosen. The name in each case is one that
// rsTypeFromName maps back to the same type, so a written schema reads back with its types
// unchanged.
const char *rsTypeName(RsType type) {
    switch (type) {
        case RsType::SmallInt:
            return "i2";
        case RsType::Integer:
            return "int";
        case RsType::BigInt:
            return "i8";
        case RsType::Double:
            return "float";
        case RsType::Numeric:
            return "number";
        case RsType::Text:
            return "string";
        case RsType::Date:
            return "date";
        case RsType::DateTime:
            return "dateTime";
        case RsType::Boolean:
            return "boolean";
    }
    return "string";
}
