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

    Variant make(std::string_view text) {
        if (text.size() <= Variant::kInlineText)
            return inlineText(text);
        return makeLong(text);
    }

private:
    // Short texts live in the value itself: made here, as a reader makes one per cell.
    static Variant inlineText(std::string_view text) {
        Variant value;
        value.m_u.s = Variant::Inline{};
        value.m_u.s.type = VarType::Text;
        value.m_u.s.inlineLength = static_cast<std::uint8_t>(text.size() + 1);
        for (std::size_t i = 0; i < text.size(); ++i)
            value.m_u.s.chars[i] = text[i];
        return value;
    }
    Variant makeLong(std::string_view text);
    Variant pack(std::string_view text);
    Variant inBlock(Variant::Payload *block, std::uint32_t offset, std::uint32_t length);
    static Variant blockText(Variant::Payload *block, std::uint32_t offset, std::uint32_t length);
    void dropBlock() noexcept;
    void clearRecent() noexcept;

    // Direct-mapped by a cheap hash of the text; a column whose texts hardly repeat stops
    // looking here after a while.
    static constexpr std::size_t kRecentSlots = 64;
    static const std::uint32_t kBankedReferences;
    std::array<Variant, kRecentSlots> m_recent;
    // Per slot: references taken ahead for the repeats it hands out, as for the block below.
    std::array<std::uint32_t, kRecentSlots> m_recentBanked{};
    // Owned: the pool's reference and the ones it has yet to hand out (m_banked). A count
    // taken ahead for the block's values costs one atomic step per block, not one per value,
    // and the count never falls below the values that exist.
    Variant::Payload *m_block = nullptr;
    std::uint32_t m_banked = 0;
    std::uint32_t m_used = 0;
    std::uint32_t m_made = 0;
    std::uint32_t m_shared = 0;
    bool m_sharing = true;
};
