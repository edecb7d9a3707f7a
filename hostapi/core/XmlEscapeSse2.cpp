// Escaping 16 bytes at a time. A block gives bit masks (bit k for its byte k): the bytes to
// escape, and for UTF-8 where continuation bytes stand against where the lead bytes before
// them want them. Runs between escapes are copied whole. The few sequences that may still be no
// XML character (after E0 and F0 overlong, after ED surrogates, EF BF U+FFFE and U+FFFF, after
// F4 past U+10FFFF) are checked one by one as the byte-wise path checks them. A text shorter
// than a block takes the byte-wise path. The steps of a block are inlined: called, they cost
// more than they do on the short texts of a reply.

#ifdef __SSE2__

#include <emmintrin.h>

#include "hostapi/core/XmlEscapePaths.h"

namespace xmlescape {
namespace {

constexpr std::size_t kBlock = 16;

__m128i splat(unsigned char c) {
    return _mm_set1_epi8(static_cast<char>(c));
}

unsigned bits(__m128i m) {
    return static_cast<unsigned>(_mm_movemask_epi8(m));
}

// What a block holds, a bit per byte.
struct Masks {
    unsigned high;                // from 0x80
    unsigned escaped;             // the five markup characters and the bytes below 0x20
    unsigned c0, c2, e0, f0, f5;  // from C0, C2, E0, F0, F5
    unsigned checked;             // the lead bytes of the sequences checked one by one
};

// The bytes from `threshold` (0x81 and above), among the high ones: signed, the high bytes are
// negative and in order, and the ASCII ones above them all.
unsigned atLeast(__m128i b, unsigned char threshold, unsigned high) {
    return bits(_mm_cmpgt_epi8(b, splat(static_cast<unsigned char>(threshold - 1)))) & high;
}

template <bool xmlOnly>
[[gnu::always_inline]] inline Masks classify(__m128i b) {
    Masks m{};
    m.high = bits(b);
    __m128i e = _mm_or_si128(_mm_cmpeq_epi8(b, splat('&')), _mm_cmpeq_epi8(b, splat('<')));
    e = _mm_or_si128(e, _mm_cmpeq_epi8(b, splat('>')));
    e = _mm_or_si128(e, _mm_cmpeq_epi8(b, splat('"')));
    e = _mm_or_si128(e, _mm_cmpeq_epi8(b, splat('\'')));
    // Signed, the bytes from 0x80 are below 0x20 too: they are no controls.
    e = _mm_or_si128(e, _mm_cmplt_epi8(b, splat(0x20)));
    m.escaped = bits(e) & ~m.high;
    if (!xmlOnly || m.high == 0)
        return m;
    m.c0 = atLeast(b, 0xc0, m.high);
    m.c2 = atLeast(b, 0xc2, m.high);
    m.e0 = atLeast(b, 0xe0, m.high);
    m.f0 = atLeast(b, 0xf0, m.high);
    m.f5 = atLeast(b, 0xf5, m.high);
    const unsigned restricted = bits(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, splat(0xe0)), _mm_cmpeq_epi8(b, splat(0xed))),
                     _mm_or_si128(_mm_cmpeq_epi8(b, splat(0xf0)), _mm_cmpeq_epi8(b, splat(0xf4)))));
    // EF is checked only before BF (or at the block's end, its next byte unseen).
    const unsigned ef = bits(_mm_cmpeq_epi8(b, splat(0xef)));
    const unsigned bf = bits(_mm_cmpeq_epi8(b, splat(0xbf)));
    m.checked = restricted | (ef & ((bf >> 1) | 0x8000u));
    return m;
}

// The masks of a block whose first `shift` bytes were another block's: as if the block began
// after them, the bytes past the text counting as nothing.
[[gnu::always_inline]] inline Masks shifted(Masks m, unsigned shift) {
    for (unsigned *mask : {&m.high, &m.escaped, &m.c0, &m.c2, &m.e0, &m.f0, &m.f5, &m.checked})
        *mask >>= shift;
    return m;
}

// Whether the high bytes of a block are well-formed UTF-8 of XML characters, given the
// continuation bytes the block before wants at its start (`pending`, updated for the next).
// The sequences checked one by one are read from the text itself (`p`, `at` the block's offset,
// `n` its length), so they may run on past the block.
[[gnu::always_inline]] inline bool utf8Block(const Masks &m, unsigned &pending,
                                             const unsigned char *p, std::size_t at,
                                             std::size_t n) {
    if (m.high == 0)
        return pending == 0;
    if ((m.c0 & ~m.c2) | m.f5)  // C0, C1 and F5 to FF start no sequence
        return false;
    const unsigned continuation = m.high & ~m.c0;
    const unsigned wanted = (m.c2 << 1) | (m.e0 << 2) | (m.f0 << 3) | pending;
    if ((wanted & 0xffffu) != continuation)
        return false;
    pending = wanted >> kBlock;
    for (unsigned c = m.checked; c; c &= c - 1) {
        if (xmlSequenceLength(p, at + static_cast<std::size_t>(__builtin_ctz(c)), n) == 0)
            return false;
    }
    return true;
}

// Appends the run before each escaped byte of a block, and the byte's reference; false at a
// control character XML cannot carry when `xmlOnly`.
template <bool xmlOnly>
bool escapeBlock(std::string &out, const char *text, std::size_t at, unsigned escaped,
                 std::size_t &start) {
    for (; escaped; escaped &= escaped - 1) {
        const std::size_t i = at + static_cast<std::size_t>(__builtin_ctz(escaped));
        const auto c = static_cast<unsigned char>(text[i]);
        if (xmlOnly && isXmlControl(c))
            return false;
        out.append(text + start, i - start);
        start = i + 1;
        appendEscape(out, c);
    }
    return true;
}

template <bool xmlOnly>
[[gnu::always_inline]] inline bool block(std::string &out, const Masks &m, unsigned &pending,
                                         const char *data, std::size_t at, std::size_t n,
                                         std::size_t &start) {
    if (xmlOnly && !utf8Block(m, pending, reinterpret_cast<const unsigned char *>(data), at, n))
        return false;
    return escapeBlock<xmlOnly>(out, data, at, m.escaped, start);
}

template <bool xmlOnly>
bool appendEscaped(std::string &out, std::string_view text) {
    const char *data = text.data();
    const std::size_t n = text.size();
    std::size_t start = 0;
    std::size_t at = 0;
    unsigned pending = 0;
    for (; at + kBlock <= n; at += kBlock) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        if (!block<xmlOnly>(out, classify<xmlOnly>(b), pending, data, at, n, start))
            return false;
    }
    if (at < n) {
        // The last block of the text, of which the bytes before `at` are done.
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + n - kBlock));
        const auto shift = static_cast<unsigned>(kBlock - (n - at));
        if (!block<xmlOnly>(out, shifted(classify<xmlOnly>(b), shift), pending, data, at, n, start))
            return false;
    } else if (pending) {
        return false;
    }
    out.append(data + start, n - start);
    return true;
}

}  // namespace

void appendEscapedSse2(std::string &out, std::string_view text) {
    if (text.size() < kBlock)
        return appendEscapedScalar(out, text);
    appendEscaped<false>(out, text);
}

bool appendEscapedIfXmlSse2(std::string &out, std::string_view text) {
    if (text.size() < kBlock)
        return appendEscapedIfXmlScalar(out, text);
    return appendEscaped<true>(out, text);
}

}  // namespace xmlescape

#endif
