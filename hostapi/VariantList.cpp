#include <algorithm>

#include "hostapi/qvLib.h"
#include "platform/data/Exceptions.h"

// The entries in order, and beside them an open-addressing table from each distinct value to
// the first position that holds it; later positions of an equal value are chained from there
// (nextEqual, ascending). Each slot keeps a tag of its value's hash, so a probe touches the
// entries only on a likely match.
//
// Adding only appends: the table takes new entries in at the next look-up or delete, all at
// once and in the order of their home slots, so a million entries from a select-all go in with
// near-sequential writes instead of one cache miss each. Delete renumbers the positions after
// the deleted one, as erasing from the middle of the list shifts them anyway.
struct TVariantList::Impl {
    static constexpr int kEmpty = -1;
    static constexpr int kDeleted = -2;

    struct Slot {
        int pos = kEmpty;  // a position, kEmpty or kDeleted
        std::uint32_t tag = 0;
    };

    std::vector<Variant> items;
    std::vector<std::size_t> hashes;  // per entry, as Variant::hash gave it
    std::vector<int> nextEqual;       // per entry: the next position of an equal value, or -1
    std::vector<Slot> table;          // size a power of two
    std::size_t occupied = 0;         // slots that are not kEmpty
    std::size_t indexed = 0;          // entries [0, indexed) are in the table

    // Variant::hash mixes already; fold its high half into the bits the mask keeps.
    static std::size_t spread(std::size_t hash) {
        return hash ^ (static_cast<std::uint64_t>(hash) >> 32);
    }
    static std::uint32_t tagOf(std::size_t hash) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32) | 1U;
    }

    // The slot holding the first position of a value equal to `value`, or -1.
    long findSlot(const Variant &value, std::size_t hash) const {
        if (table.empty())
            return -1;
        const std::size_t mask = table.size() - 1;
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t i = spread(hash) & mask;; i = (i + 1) & mask) {
            const Slot &slot = table[i];
            if (slot.pos == kEmpty)
                return -1;
            if (slot.pos >= 0 && slot.tag == tag &&
                hashes[static_cast<std::size_t>(slot.pos)] == hash &&
                items[static_cast<std::size_t>(slot.pos)] == value)
                return static_cast<long>(i);
        }
    }

    // The slot that holds exactly `position` (a NaN is found only this way), or -1.
    long slotOfPosition(int position) const {
        const std::size_t mask = table.size() - 1;
        for (std::size_t i = spread(hashes[static_cast<std::size_t>(position)]) & mask;;
             i = (i + 1) & mask) {
            if (table[i].pos == kEmpty)
                return -1;
            if (table[i].pos == position)
                return static_cast<long>(i);
        }
    }

    void insertHead(int position) {
        const std::size_t mask = table.size() - 1;
        for (std::size_t i = spread(hashes[static_cast<std::size_t>(position)]) & mask;;
             i = (i + 1) & mask) {
            if (table[i].pos < 0) {
                if (table[i].pos == kEmpty)
                    ++occupied;
                table[i] = {position, tagOf(hashes[static_cast<std::size_t>(position)])};
                return;
            }
        }
    }

    // Takes `position` (above every indexed one) into the table: one probe finds the head of an
    // equal value or the first free slot. An equal value is chained after the last of its kind;
    // `tails` remembers where each chain ends (-1: not yet known), so a million equal entries
    // do not walk their chain once each.
    void insert(int position, std::vector<int> &tails) {
        const auto at = static_cast<std::size_t>(position);
        const std::size_t hash = hashes[at];
        const std::uint32_t tag = tagOf(hash);
        const std::size_t mask = table.size() - 1;
        std::size_t freeSlot = table.size();
        for (std::size_t i = spread(hash) & mask;; i = (i + 1) & mask) {
            Slot &slot = table[i];
            if (slot.pos == kEmpty) {
                if (freeSlot == table.size()) {
                    freeSlot = i;
                    ++occupied;
                }
                table[freeSlot] = {position, tag};
                return;
            }
            if (slot.pos == kDeleted) {
                if (freeSlot == table.size())
                    freeSlot = i;
                continue;
            }
            const auto head = static_cast<std::size_t>(slot.pos);
            if (slot.tag != tag || hashes[head] != hash || !(items[head] == items[at]))
                continue;
            if (tails.empty())
                tails.assign(items.size(), -1);
            int last = tails[head] >= 0 ? tails[head] : slot.pos;
            while (nextEqual[static_cast<std::size_t>(last)] >= 0)
                last = nextEqual[static_cast<std::size_t>(last)];
            nextEqual[static_cast<std::size_t>(last)] = position;
            tails[head] = position;
            return;
        }
    }

    void rehash(std::size_t capacity) {
        table.assign(capacity, Slot{});
        occupied = 0;
        // Heads are the indexed positions no other position chains to.
        std::vector<char> chained(indexed, 0);
        for (std::size_t pos = 0; pos < indexed; ++pos) {
            if (nextEqual[pos] >= 0)
                chained[static_cast<std::size_t>(nextEqual[pos])] = 1;
        }
        for (std::size_t pos = 0; pos < indexed; ++pos) {
            if (!chained[pos])
                insertHead(static_cast<int>(pos));
        }
    }

    void reserveFor(std::size_t entries) {
        std::size_t capacity = table.empty() ? 16 : table.size();
        while ((entries + 1) * 4 > capacity * 3)
            capacity *= 2;
        if (capacity != table.size() || (occupied + entries - indexed + 1) * 4 > capacity * 3)
            rehash(capacity);  // grown, or many deleted slots to clean out
    }

    void ensureIndexed() {
        const std::size_t count = items.size();
        if (indexed == count)
            return;
        reserveFor(count);
        const std::size_t pending = count - indexed;
        std::vector<int> tails;
        if (pending < 4096) {
            for (std::size_t pos = indexed; pos < count; ++pos)
                insert(static_cast<int>(pos), tails);
            indexed = count;
            return;
        }
        // A stable counting sort by home slot: equal values share a home, so the first of them
        // still goes in first and becomes the head.
        const std::size_t mask = table.size() - 1;
        const std::size_t buckets = std::min<std::size_t>(table.size(), 1U << 14);
        const int shift = __builtin_ctzll(table.size()) - __builtin_ctzll(buckets);
        std::vector<std::uint32_t> starts(buckets + 1, 0);
        for (std::size_t pos = indexed; pos < count; ++pos)
            ++starts[((spread(hashes[pos]) & mask) >> shift) + 1];
        for (std::size_t b = 0; b < buckets; ++b)
            starts[b + 1] += starts[b];
        std::vector<int> order(pending);
        for (std::size_t pos = indexed; pos < count; ++pos)
            order[starts[(spread(hashes[pos]) & mask) >> shift]++] = static_cast<int>(pos);
        for (const int pos : order)
            insert(pos, tails);
        indexed = count;
    }
};

TVariantList::TVariantList() : m_impl(new Impl) {}

TVariantList::~TVariantList() {
    delete m_impl;
}

int TVariantList::Add(const Variant &value) {
    Impl &d = *m_impl;
    const int position = static_cast<int>(d.items.size());
    d.items.push_back(value);
    d.hashes.push_back(value.hash());
    d.nextEqual.push_back(-1);
    return position;
}

const Variant &TVariantList::Get(int index) const {
    if (index < 0 || index >= Count())
        throw EVariantError("列表索引越界：" + std::to_string(index));
    return m_impl->items[static_cast<std::size_t>(index)];
}

void TVariantList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw EVariantError("列表索引越界：" + std::to_string(index));
    Impl &d = *m_impl;
    d.ensureIndexed();
    const auto at = static_cast<std::size_t>(index);
    const int next = d.nextEqual[at];
    if (const long slot = d.slotOfPosition(index); slot >= 0) {
        // The first of its value: the next equal one takes its place (same hash), if any.
        d.table[static_cast<std::size_t>(slot)].pos = next >= 0 ? next : Impl::kDeleted;
    } else {
        const long head = d.findSlot(d.items[at], d.hashes[at]);
        int p = head >= 0 ? d.table[static_cast<std::size_t>(head)].pos : -1;
        while (p >= 0 && d.nextEqual[static_cast<std::size_t>(p)] != index)
            p = d.nextEqual[static_cast<std::size_t>(p)];
        if (p >= 0)
            d.nextEqual[static_cast<std::size_t>(p)] = next;
    }
    d.items.erase(d.items.begin() + index);
    d.hashes.erase(d.hashes.begin() + index);
    d.nextEqual.erase(d.nextEqual.begin() + index);
    --d.indexed;
    for (Impl::Slot &slot : d.table) {
        if (slot.pos > index)
            --slot.pos;
    }
    for (int &pos : d.nextEqual) {
        if (pos > index)
            --pos;
    }
}

int TVariantList::IndexOf(const Variant &value) const {
    m_impl->ensureIndexed();
    const long slot = m_impl->findSlot(value, value.hash());
    return slot < 0 ? -1 : m_impl->table[static_cast<std::size_t>(slot)].pos;
}

void TVariantList::Reserve(int count) {
    if (count <= Count())
        return;
    const auto n = static_cast<std::size_t>(count);
    m_impl->items.reserve(n);
    m_impl->hashes.reserve(n);
    m_impl->nextEqual.reserve(n);
}

void TVariantList::Clear() {
    m_impl->items.clear();
    m_impl->hashes.clear();
    m_impl->nextEqual.clear();
    m_impl->table.clear();
    m_impl->occupied = 0;
    m_impl->indexed = 0;
}

int TVariantList::Count() const {
    return static_cast<int>(m_impl->items.size());
}
