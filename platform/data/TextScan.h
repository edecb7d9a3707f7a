#pragma once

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
