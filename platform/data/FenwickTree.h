#pragma once

#include <cstdint>
#include <vector>

// Counts of live entries over a sequence: prefix sums, the k-th live entry and appends in
// O(log n), so positions stay cheap while rows are deleted one by one.
class FenwickTree {
public:
    // Every entry live (alive == nullptr) or live where alive[i] is non-zero.
    void build(std::size_t size, const std::uint8_t *dead = nullptr) {
        m_tree.assign(size + 1, 0);
        for (std::size_t i = 1; i <= size; ++i) {
            m_tree[i] += dead && dead[i - 1] ? 0 : 1;
            const std::size_t parent = i + (i & (~i + 1));
            if (parent <= size)
                m_tree[parent] += m_tree[i];
        }
        m_top = 1;
        while (m_top * 2 <= size)
            m_top *= 2;
    }

    std::size_t size() const { return m_tree.empty() ? 0 : m_tree.size() - 1; }
    bool empty() const { return m_tree.size() <= 1; }
    void clear() {
        m_tree.clear();
        m_top = 0;
    }

    void append(bool live) {
        if (m_tree.empty())
            m_tree.push_back(0);
        const std::size_t i = m_tree.size();
        // Node i covers (i - lowbit(i), i]: its own entry plus the earlier part of that range.
        const std::size_t low = i & (~i + 1);
        m_tree.push_back((live ? 1 : 0) + countBefore(i - 1) - countBefore(i - low));
        if (m_top == 0)
            m_top = 1;
        while (m_top * 2 <= size())
            m_top *= 2;
    }

    void add(std::size_t index, int delta) {
        for (std::size_t i = index + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(m_tree[i]) + delta);
    }

    // Live entries among [0, index).
    std::uint32_t countBefore(std::size_t index) const {
        std::uint32_t sum = 0;
        for (std::size_t i = index; i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }

    // Index of the live entry that has `k` live entries before it (k is 0-based).
    std::size_t findKth(std::uint32_t k) const {
        std::size_t pos = 0;
        std::uint32_t remaining = k + 1;
        for (std::size_t step = m_top; step > 0; step /= 2) {
            const std::size_t next = pos + step;
            if (next < m_tree.size() && m_tree[next] < remaining) {
                pos = next;
                remaining -= m_tree[next];
            }
        }
        return pos;  // 1-based pos + 1 is the entry; as 0-based that is pos
    }

private:
    std::vector<std::uint32_t> m_tree;  // 1-based
    std::size_t m_top = 0;              // highest power of two <= size
};
