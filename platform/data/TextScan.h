#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The character classes the recordsets' text readers share: filter and sort criteria, text to
// number conversions and dates.

// Space, tab, CR and LF; other control characters are not blanks here.
inline bool isScanBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::string_view trimScanBlanks(std::string_view s) {
    while (!s.empty() && isScanBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isScanBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A character of a field name written without brackets in a criteria text. Every byte of a
// UTF-8 sequence counts, so names in Chinese need no brackets.
inline bool isCriteriaNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '@' || u >= 0x80;
}

// A field name at `pos` in a criteria text: "[any text]" or a run of name characters (possibly
// none). False, with `pos` unmoved, when a "[" has no "]"; else `pos` moves past the name.
inline bool scanCriteriaName(std::string_view text, std::size_t &pos, std::string_view &name) {
    if (pos < text.size() && text[pos] == '[') {
        const std::size_t close = text.find(']', pos + 1);
        if (close == std::string_view::npos)
            return false;
        name = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        return true;
    }
    const std::size_t start = pos;
    while (pos < text.size() && isCriteriaNameChar(text[pos]))
        ++pos;
    name = text.substr(start, pos - start);
    return true;
}

// A whole, already trimmed text as a decimal number with "." only (no "inf"/"nan" words, no
// hexadecimal): an integer when it fits, else a finite float. `number` is set either way.
inline bool readDecimalNumber(std::string_view s, bool &isInteger, std::int64_t &integer,
                              double &number) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::string_view digits = s;
    if (!digits.empty() && digits.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty() ||
        !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.'))
        return false;
    const char *end = s.data() + s.size();
    const auto ri = std::from_chars(s.data(), end, integer);
    if (ri.ec == std::errc() && ri.ptr == end) {
        isInteger = true;
        number = static_cast<double>(integer);
        return true;
    }
    const auto rd = std::from_chars(s.data(), end, number, std::chars_format::general);
    isInteger = false;
    return rd.ec == std::errc() && rd.ptr == end && std::isfinite(number);
}
