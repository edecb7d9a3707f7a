#pragma once

#include <string>
#include <string_view>

// A name in double quotes for messages. Built by appending: g++ 12 at -O3 warns falsely
// (-Wrestrict) on `"\"" + std::string(...)`.
inline std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return out;
}
