#pragma once

// Where the plain run of an attribute value ends, for the one-pass rowset reader: the first byte
// it cannot take as it stands (either quote, '&', '<', a zero byte, a tab or a line break).
// `asWritten` is cleared by a byte before it that the rowset writer would have escaped (another
// control character, '>'). Two paths: a portable one eight bytes at a time and, where the
// compiler targets SSE2 (every x86-64), one that looks at sixteen. They give the same answers;
// inline, as the reader calls them for every cell, and public for the tests and the fuzz target,
// which check that they agree.

#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rowsetscan {

// Byte classes as the XML parser of the tree reader sees them.
enum : std::uint8_t { kSpace = 1, kNameStart = 2, kName = 4, kValueStop = 8 };

constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool start =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        std::uint8_t v = 0;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            v |= kSpace;
        if (start)
            v |= kNameStart;
        if (name)
            v |= kName;
        // What an attribute value cannot take as it stands: its end, entities, white space
        // (read as blanks), and what the one-pass reader leaves to the tree reader.
        if (c == '\'' || c == '"' || c == '&' || c == '<' || c == 0 || c == '\t' || c == '\r' ||
            c == '\n')
            v |= kValueStop;
        t[static_cast<std::size_t>(c)] = v;
    }
    return t;
}

inline constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

inline bool is(char c, std::uint8_t cls) {
    return (kClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

// A byte the writer escapes that does not end the run.
inline bool clearsAsWritten(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '>';
}

// Every byte that ends the run or clears `asWritten` is below '?', so eight bytes at a time are
// passed over while none of them is (Chinese texts have none).
inline const char *valueStopScalar(const char *p, const char *end, bool &asWritten) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    while (true) {
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (((word - kOnes * '?') & ~word & kHighs) != 0)
                break;
            p += 8;
        }
        const char *const stop = p + 8 < end ? p + 8 : end;
        for (; p < stop; ++p) {
            if (is(*p, kValueStop))
                return p;
            if (clearsAsWritten(*p))
                asWritten = false;
        }
        if (p == end)
            return p;
    }
}

#ifdef __SSE2__
// Sixteen bytes give a mask of the bytes that end the run or clear `asWritten`: digits and
// blanks, frequent in a reply, pass here without a look of their own. The first marked byte
// either ends the run or clears `asWritten` and the search goes on after it. The last few
// bytes of the text are looked at one by one.
inline const char *valueStopSse2(const char *p, const char *end, bool &asWritten) {
    const auto splat = [](char c) { return _mm_set1_epi8(c); };
    while (end - p >= 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // Unsigned b <= 0x1f: the controls, the zero byte, tabs and line breaks.
        __m128i m = _mm_cmpeq_epi8(_mm_min_epu8(b, splat(0x1f)), b);
        m = _mm_or_si128(m, _mm_cmpeq_epi8(b, splat('\'')));
        m = _mm_or_si128(m, _mm_cmpeq_epi8(b, splat('"')));
        m = _mm_or_si128(m, _mm_cmpeq_epi8(b, splat('&')));
        m = _mm_or_si128(m, _mm_cmpeq_epi8(b, splat('<')));
        m = _mm_or_si128(m, _mm_cmpeq_epi8(b, splat('>')));
        auto marked = static_cast<unsigned>(_mm_movemask_epi8(m));
        if (marked == 0) {
            p += 16;
            continue;
        }
        for (; marked; marked &= marked - 1) {
            const char *const at = p + __builtin_ctz(marked);
            if (is(*at, kValueStop))
                return at;
            asWritten = false;
        }
        p += 16;
    }
    return valueStopScalar(p, end, asWritten);
}
#endif

inline const char *valueStop(const char *p, const char *end, bool &asWritten) {
#ifdef __SSE2__
    return valueStopSse2(p, end, asWritten);
#else
    return valueStopScalar(p, end, asWritten);
#endif
}

}  // namespace rowsetscan
