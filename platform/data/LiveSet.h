#pragma once

#include <bit>
#include <cstdint>
#include <vector>

// Which entries of a sequence are live, with rank (live entries before an index) and select
// (the k-th live entry) in O(log n). Two levels keep it small enough to stay in cache: one bit
// per entry in 64-bit words, and a Fenwick tree over the words' live counts (64 KB for a
// million entries), so a delete walk over a million rows costs little more per step than one
// over a hundred thousand.
class LiveSet {
public:
    // All live, or live where dead[i] is 0.
    void build(std::size_t size, const std::uint8_t *dead = nullptr) {
        m_size = size;
        m_words.assign((size + 63) / 64, 0);
        for (std::size_t i = 0; i < size; ++i)
            if (!dead || !dead[i])
                m_words[i / 64] |= std::uint64_t{1} << (i % 64);
        rebuildCounts();
    }

    bool empty() const { return m_size == 0; }
    void clear() {
        m_size = 0;
        m_words.clear();
        m_tree.clear();
        m_top = 0;
    }

    bool live(std::size_t index) const { return (m_words[index / 64] >> (index % 64)) & 1; }

    void append(bool isLive) {
        if (m_size % 64 == 0) {
            m_words.push_back(0);
            appendCount(0);
        }
        if (isLive) {
            m_words[m_size / 64] |= std::uint64_t{1} << (m_size % 64);
            addCount(m_size / 64, 1);
        }
        ++m_size;
    }

    void kill(std::size_t index) {
        const std::uint64_t bit = std::uint64_t{1} << (index % 64);
        if (!(m_words[index / 64] & bit))
            return;
        m_words[index / 64] &= ~bit;
        addCount(index / 64, -1);
    }

    // Live entries among [0, index).
    std::uint32_t countBefore(std::size_t index) const {
        const std::size_t word = index / 64;
        std::uint32_t sum = 0;
        for (std::size_t i = word; i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        if (index % 64)
            sum += static_cast<std::uint32_t>(
                std::popcount(m_words[word] & ((std::uint64_t{1} << (index % 64)) - 1)));
        return sum;
    }

    // Index of the live entry with `k` live entries before it (k is 0-based, below the count).
    std::size_t findKth(std::uint32_t k) const {
        std::size_t word = 0;
        std::uint32_t remaining = k;
        for (std::size_t step = m_top; step > 0; step /= 2) {
            const std::size_t next = word + step;
            if (next < m_tree.size() && m_tree[next] <= remaining) {
                word = next;
                remaining -= m_tree[next];
            }
        }
        // `word` words lie wholly before the entry; select within the next one.
        std::uint64_t bits = m_words[word];
        for (std::uint32_t i = 0; i < remaining; ++i)
            bits &= bits - 1;
        return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    }

private:
    void rebuildCounts() {
        const std::size_t n = m_words.size();
        m_tree.assign(n + 1, 0);
        for (std::size_t i = 1; i <= n; ++i) {
            m_tree[i] += static_cast<std::uint32_t>(std::popcount(m_words[i - 1]));
            const std::size_t parent = i + (i & (~i + 1));
            if (parent <= n)
                m_tree[parent] += m_tree[i];
        }
        updateTop();
    }

    void appendCount(std::uint32_t count) {
        if (m_tree.empty())
            m_tree.push_back(0);
        const std::size_t i = m_tree.size();
        const std::size_t low = i & (~i + 1);
        std::uint32_t range = count;  // node i covers words (i - low, i]
        for (std::size_t j = i - 1; j > i - low; j -= j & (~j + 1))
            range += m_tree[j];
        m_tree.push_back(range);
        updateTop();
    }

    void addCount(std::size_t word, int delta) {
        for (std::size_t i = word + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(m_tree[i]) + delta);
    }

    void updateTop() {
        const std::size_t n = m_tree.empty() ? 0 : m_tree.size() - 1;
        m_top = n ? std::bit_floor(n) : 0;
    }

    std::size_t m_size = 0;
    std::vector<std::uint64_t> m_words;
    std::vector<std::uint32_t> m_tree;  // 1-based, over m_words
    std::size_t m_top = 0;
};
