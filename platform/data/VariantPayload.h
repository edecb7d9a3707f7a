#pragma once

// The payload layout Variant and TextPool share; not for other users.

#include <atomic>
#include <cstdint>
#include <limits>

#include "platform/data/Variant.h"

// Text payloads carry their bytes right after the header, or, for a text handed over as a
// std::string, keep that string; a text block carries many texts (TextPool); arrays hold a
// vector so that elements() can hand it out.
struct Variant::Payload {
    std::atomic<std::uint32_t> refs{1};
    // Text bytes; kOwnedString for a kept std::string, kTextBlock for a block of many texts.
    std::uint32_t size = 0;
};

namespace variant_payload {

inline constexpr std::uint32_t kOwnedString = std::numeric_limits<std::uint32_t>::max();
inline constexpr std::uint32_t kTextBlock = kOwnedString - 1;

inline char *textBytes(Variant::Payload *p) {
    return reinterpret_cast<char *>(p + 1);
}

}  // namespace variant_payload
