#include "platform/data/TextPool.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/data/VariantPayload.h"

namespace {

// Big enough that a block holds about a thousand cells, small enough that a value kept
// elsewhere holds on to little.
constexpr std::uint32_t kBlockBytes = 65536 - sizeof(Variant::Payload) - 16;
// Longer texts are rare and keep a payload of their own.
constexpr std::size_t kLongestPacked = 2048;
// After this many texts a column that shared fewer than one in eight stops looking for repeats.
constexpr std::uint32_t kSharingTrial = 4096;

// Texts here are longer than a Variant holds inline, so the first, middle and last eight bytes
// exist: three loads whatever the length (a repeat missed costs memory, never a wrong value).
std::size_t slotOf(std::string_view text, std::size_t slots) {
    std::uint64_t head;
    std::uint64_t middle;
    std::uint64_t tail;
    std::memcpy(&head, text.data(), sizeof head);
    std::memcpy(&middle, text.data() + text.size() / 2 - sizeof middle / 2, sizeof middle);
    std::memcpy(&tail, text.data() + text.size() - sizeof tail, sizeof tail);
    std::uint64_t h =
        (head ^ (middle * 0xc2b2ae3d27d4eb4fULL) ^ (tail * 0x9e3779b97f4a7c15ULL)) + text.size();
    h = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ULL;
    return static_cast<std::size_t>(h >> 32) % slots;
}

void dropReferences(Variant::Payload *block, std::uint32_t count) noexcept {
    if (block && count != 0 && block->refs.fetch_sub(count, std::memory_order_acq_rel) == count) {
        block->~Payload();
        ::operator delete(block);
    }
}

// References a recent slot takes at a time for the repeats it hands out.
constexpr std::uint32_t kSlotBank = 256;

}  // namespace

// References taken with a block for the values made in it: more than a block can hold texts
// (with their recent slots), so the pool seldom takes one on its own.
const std::uint32_t TextPool::kBankedReferences =
    2 * (kBlockBytes / (Variant::kInlineText + 1) + 1);

TextPool::~TextPool() {
    clearRecent();
    dropBlock();
}

TextPool::TextPool(TextPool &&other) noexcept
    : m_recent(std::move(other.m_recent)),
      m_recentBanked(std::exchange(other.m_recentBanked, {})),
      m_block(std::exchange(other.m_block, nullptr)),
      m_banked(std::exchange(other.m_banked, 0)),
      m_used(other.m_used),
      m_made(other.m_made),
      m_shared(other.m_shared),
      m_sharing(other.m_sharing) {}

void TextPool::dropBlock() noexcept {
    dropReferences(m_block, m_banked + 1);
    m_block = nullptr;
    m_banked = 0;
}

void TextPool::clearRecent() noexcept {
    for (std::size_t i = 0; i < kRecentSlots; ++i) {
        if (!m_recent[i].isEmpty())
            dropReferences(m_recent[i].m_u.v.p, m_recentBanked[i]);
        m_recentBanked[i] = 0;
        m_recent[i] = Variant();
    }
}

Variant TextPool::makeLong(std::string_view text) {
    if (text.size() > kLongestPacked)
        return Variant(text);
    if (!m_sharing)
        return pack(text);
    const std::size_t i = slotOf(text, kRecentSlots);
    Variant &slot = m_recent[i];
    ++m_made;
    // A slot holds Empty or a value of a block.
    if (!slot.isEmpty() &&
        std::string_view(variant_payload::textBytes(slot.m_u.v.p) + slot.m_u.v.blockOffset,
                         slot.m_u.v.blockLength) == text) {
        ++m_shared;
        if (m_recentBanked[i] == 0) {
            slot.m_u.v.p->refs.fetch_add(kSlotBank, std::memory_order_relaxed);
            m_recentBanked[i] = kSlotBank;
        }
        --m_recentBanked[i];
        return blockText(slot.m_u.v.p, slot.m_u.v.blockOffset, slot.m_u.v.blockLength);
    }
    if (m_made == kSharingTrial && m_shared < m_made / 8) {
        m_sharing = false;
        clearRecent();
        return pack(text);
    }
    Variant value = pack(text);
    if (!slot.isEmpty())
        dropReferences(slot.m_u.v.p, m_recentBanked[i]);
    m_recentBanked[i] = 0;
    slot = inBlock(value.m_u.v.p, value.m_u.v.blockOffset, value.m_u.v.blockLength);
    return value;
}

Variant TextPool::pack(std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    if (!m_block || kBlockBytes - m_used < length) {
        dropBlock();
        void *memory = ::operator new(sizeof(Variant::Payload) + kBlockBytes);
        m_block = new (memory) Variant::Payload;
        m_block->size = variant_payload::kTextBlock;
        m_block->refs.store(1 + kBankedReferences, std::memory_order_relaxed);
        m_banked = kBankedReferences;
        m_used = 0;
    }
    std::memcpy(variant_payload::textBytes(m_block) + m_used, text.data(), length);
    Variant value = inBlock(m_block, m_used, length);
    m_used += length;
    return value;
}

// A value of a text in a block, with a reference of its own.
Variant TextPool::inBlock(Variant::Payload *block, std::uint32_t offset, std::uint32_t length) {
    if (block == m_block && m_banked != 0)
        --m_banked;
    else
        block->refs.fetch_add(1, std::memory_order_relaxed);
    return blockText(block, offset, length);
}

// The value of a text in a block whose reference the caller has taken for it.
Variant TextPool::blockText(Variant::Payload *block, std::uint32_t offset, std::uint32_t length) {
    Variant value;
    value.m_u.v.type = VarType::Text;
    value.m_u.v.inlineLength = 0;
    value.m_u.v.blockLength = static_cast<std::uint16_t>(length);
    value.m_u.v.blockOffset = offset;
    value.m_u.v.p = block;
    return value;
}
