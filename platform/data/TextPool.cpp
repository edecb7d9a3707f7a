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

void dropReference(Variant::Payload *block) noexcept {
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Payload();
        ::operator delete(block);
    }
}

}  // namespace

TextPool::~TextPool() {
    dropReference(m_block);
}

TextPool::TextPool(TextPool &&other) noexcept
    : m_recent(std::move(other.m_recent)),
      m_block(std::exchange(other.m_block, nullptr)),
      m_used(other.m_used),
      m_made(other.m_made),
      m_shared(other.m_shared),
      m_sharing(other.m_sharing) {}

Variant TextPool::make(std::string_view text) {
    if (text.size() <= Variant::kInlineText || text.size() > kLongestPacked)
        return Variant(text);
    if (!m_sharing)
        return pack(text);
    Variant &slot = m_recent[slotOf(text, kRecentSlots)];
    ++m_made;
    if (slot.textView() == text) {
        ++m_shared;
        return slot;
    }
    if (m_made == kSharingTrial && m_shared < m_made / 8) {
        m_sharing = false;
        m_recent = {};
    }
    Variant value = pack(text);
    if (m_sharing)
        slot = value;
    return value;
}

Variant TextPool::pack(std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    if (!m_block || kBlockBytes - m_used < length) {
        dropReference(m_block);
        m_block = nullptr;
        void *memory = ::operator new(sizeof(Variant::Payload) + kBlockBytes);
        m_block = new (memory) Variant::Payload;
        m_block->size = variant_payload::kTextBlock;
        m_used = 0;
    }
    std::memcpy(variant_payload::textBytes(m_block) + m_used, text.data(), length);
    m_block->refs.fetch_add(1, std::memory_order_relaxed);
    Variant value;
    value.m_u.v.type = VarType::Text;
    value.m_u.v.inlineLength = 0;
    value.m_u.v.blockLength = static_cast<std::uint16_t>(length);
    value.m_u.v.blockOffset = m_used;
    value.m_u.v.p = m_block;
    m_used += length;
    return value;
}
