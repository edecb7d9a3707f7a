#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/data/Variant.h"
#include "qvcore_export.h"

// Makes the text values of one column of a large reply: the texts are packed into shared blocks
// instead of one allocation each, and a text equal to one met shortly before is shared. A
// million rows then cost their text bytes, not a heap header, a payload header and rounding per
// cell. The values are ordinary immutable Variants; each keeps its block alive, so a value kept
// long after its recordset holds on to up to one block. One pool is used by one thread at a time.
class QV_CORE_EXPORT TextPool {
public:
    TextPool() = default;
    ~TextPool();
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;
    TextPool(TextPool &&other) noexcept;
    TextPool &operator=(TextPool &&other) = delete;

    Variant make(std::string_view text);

private:
    Variant pack(std::string_view text);

    // Direct-mapped by a cheap hash of the text; a column whose texts hardly repeat stops
    // looking here after a while.
    static constexpr std::size_t kRecentSlots = 64;
    std::array<Variant, kRecentSlots> m_recent;
    Variant::Payload *m_block = nullptr;  // Owned: one reference, the pool's.
    std::uint32_t m_used = 0;
    std::uint32_t m_made = 0;
    std::uint32_t m_shared = 0;
    bool m_sharing = true;
};
