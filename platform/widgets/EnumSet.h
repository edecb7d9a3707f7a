/*
 * Keeps a set of enumerators as one bit each in a 32-bit word, so membership, union, difference
 * and intersection are plain bitwise operations that also work in constant expressions. bit()
 * turns an enumerator into its mask, and the binary operators wrap their result with fromBits(),
 * leaving both operands unchanged.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

// A Pascal-style set over an enumeration whose values are ordinals 0..31: `TSet{dgTitles,
// dgIndicator}`, `opts.Contains(dgTitles)`, `opts + dgRowLines`, `opts - dgIndicator`.
template <typename E>
class TSet {
    static_assert(std::is_enum_v<E>);

public:
    constexpr TSet() noexcept = default;
    // Implicit, so a lone enumerator converts to a set where an operator expects one.
    constexpr TSet(E value) noexcept : m_bits(bit(value)) {}
    constexpr TSet(std::initializer_list<E> values) noexcept {
        for (E value : values)
            m_bits |= bit(value);
    }

    constexpr bool Contains(E value) const noexcept { return (m_bits & bit(value)) != 0; }
    constexpr bool Empty() const noexcept { return m_bits == 0; }
    constexpr void Include(E value) noexcept { m_bits |= bit(value); }
    constexpr void Exclude(E value) noexcept { m_bits &= ~bit(value); }
    constexpr void Set(E value, bool on) noexcept { on ? Include(value) : Exclude(value); }

    constexpr TSet operator+(TSet other) const noexcept { return fromBits(m_bits | other.m_bits); }
    // Values absent from the left side are ignored: 0b0110 minus 0b0011 gives 0b0100.
    constexpr TSet operator-(TSet other) const noexcept { return fromBits(m_bits & ~other.m_bits); }
    constexpr TSet operator*(TSet other) const noexcept { return fromBits(m_bits & other.m_bits); }
    constexpr TSet &operator+=(TSet other) noexcept { return *this = *this + other; }
    constexpr TSet &operator-=(TSet other) noexcept { return *this = *this - other; }
    constexpr bool operator==(const TSet &other) const noexcept = default;

    constexpr std::uint32_t bits() const noexcept { return m_bits; }
    static constexpr TSet fromBits(std::uint32_t bits) noexcept {
        TSet set;
        set.m_bits = bits;
        return set;
    }

private:
    // Value 2 gives mask 4. A value of 32 or more would shift past the word, which is undefined
    // behaviour.
    static constexpr std::uint32_t bit(E value) noexcept {
        return std::uint32_t{1} << static_cast<unsigned>(value);
    }
    std::uint32_t m_bits = 0;
};
