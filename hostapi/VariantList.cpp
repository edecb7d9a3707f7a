#include <algorithm>
#include <unordered_map>

#include "hostapi/qvLib.h"
#include "platform/data/Exceptions.h"

// The entries in order, and beside them a hash index from each distinct value to the positions
// that hold it (ascending), so IndexOf is one lookup. Delete renumbers the positions after the
// deleted one through each entry's own slot, without hashing again.
struct TVariantList::Impl {
    struct Slot {
        int first = -1;
        std::vector<int> more;  // further positions of equal values, ascending

        void remove(int position) {
            if (first == position) {
                if (more.empty()) {
                    first = -1;
                } else {
                    first = more.front();
                    more.erase(more.begin());
                }
                return;
            }
            more.erase(std::lower_bound(more.begin(), more.end(), position));
        }
        void renumber(int from, int to) {
            if (first == from) {
                first = to;
                return;
            }
            *std::lower_bound(more.begin(), more.end(), from) = to;
        }
    };

    // Keys carry their hash, so walking a bucket compares hashes before touching the values
    // (an array's elements live elsewhere in memory).
    struct Key {
        std::size_t hash;
        Variant value;
    };
    struct Probe {
        std::size_t hash;
        const Variant *value;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const Key &k) const noexcept { return k.hash; }
        std::size_t operator()(const Probe &p) const noexcept { return p.hash; }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const Key &a, const Key &b) const noexcept {
            return a.hash == b.hash && a.value == b.value;
        }
        bool operator()(const Probe &a, const Key &b) const noexcept {
            return a.hash == b.hash && *a.value == b.value;
        }
        bool operator()(const Key &a, const Probe &b) const noexcept { return (*this)(b, a); }
    };

    std::vector<Variant> items;
    std::vector<Slot *> slots;  // per entry; slots live in the index (node-based, stable)
    std::unordered_map<Key, Slot, KeyHash, KeyEqual> index;
};

TVariantList::TVariantList() : m_impl(new Impl) {}

TVariantList::~TVariantList() {
    delete m_impl;
}

int TVariantList::Add(const Variant &value) {
    const int position = static_cast<int>(m_impl->items.size());
    Impl::Slot &slot = m_impl->index[Impl::Key{value.hash(), value}];
    if (slot.first < 0)
        slot.first = position;
    else
        slot.more.push_back(position);
    m_impl->items.push_back(value);
    m_impl->slots.push_back(&slot);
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
    const auto at = static_cast<std::size_t>(index);
    Impl::Slot *slot = m_impl->slots[at];
    slot->remove(index);
    if (slot->first < 0) {
        // A value unequal to itself (NaN) is never found again; its empty slot stays until
        // Clear.
        const Variant &value = m_impl->items[at];
        const auto it = m_impl->index.find(Impl::Probe{value.hash(), &value});
        if (it != m_impl->index.end() && &it->second == slot)
            m_impl->index.erase(it);
    }
    for (std::size_t j = at + 1; j < m_impl->items.size(); ++j)
        m_impl->slots[j]->renumber(static_cast<int>(j), static_cast<int>(j - 1));
    m_impl->items.erase(m_impl->items.begin() + index);
    m_impl->slots.erase(m_impl->slots.begin() + index);
}

int TVariantList::IndexOf(const Variant &value) const {
    const auto it = m_impl->index.find(Impl::Probe{value.hash(), &value});
    return it == m_impl->index.end() ? -1 : it->second.first;
}

void TVariantList::Clear() {
    m_impl->items.clear();
    m_impl->slots.clear();
    m_impl->index.clear();
}

int TVariantList::Count() const {
    return static_cast<int>(m_impl->items.size());
}
