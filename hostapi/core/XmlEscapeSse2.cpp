// Escaping 16 bytes at a time. A block gives bit masks (bit k for its byte k): the bytes to
// escape, and for UTF-8 where continuation bytes stand against where the lead bytes before
// them want them. Runs between escapes are copied whole. The few lead bytes whose sequences
// may still be no XML character (E0 and F0 overlong, ED surrogates, EF U+FFFE and U+FFFF, F4
// past U+10FFFF) are checked one by one as the byte-wise path checks them.

#ifdef __SSE2__

#include <emmintrin.h>

#include <cstring>

#include "hostapi/core/XmlEscapePaths.h"

namespace xmlescape {
namespace {

constexpr std::size_t kBlock = 16;

__m128i splat(unsigned char c) {
    return _mm_set1_epi8(static_cast<char>(c));
}

unsigned mask(__m128i m) {
    return static_cast<unsigned>(_mm_movemask_epi8(m));
}

// The bytes from 0x80.
unsigned highBytes(__m128i b) {
    return mask(b);
}

// The five markup characters and the bytes below 0x20; a signed compare takes the bytes from
// 0x80 as below 0x20 too, so they are taken out.
unsigned escapedBytes(__m128i b, unsigned high) {
    __m128i m = _mm_or_si128(_mm_cmpeq_epi8(b, splat('&')), _mm_cmpeq_epi8(b, splat('<')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(b, splat('>')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(b, splat('"')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(b, splat('\'')));
    m = _mm_or_si128(m, _mm_cmplt_epi8(b, splat(0x20)));
    return mask(m) & ~high;
}

// The bytes from `threshold` (0x81 and above), among the high ones: signed, the high bytes are
// negative and in order, and the ASCII ones above them all.
unsigned atLeast(__m128i b, unsigned char threshold, unsigned high) {
    return mask(_mm_cmpgt_epi8(b, splat(static_cast<unsigned char>(threshold - 1)))) & high;
}

// Whether the high bytes of a block are well-formed UTF-8 of XML characters, given the
// continuation bytes the block before wants at its start (`pending`, updated for the next).
// The lead bytes the block checks read their sequences from the text itself (`p`, `at` the
// block's offset, `n` its length), so a sequence may run on past the block.
bool utf8Block(__m128i b, unsigned high, unsigned &pending, const unsigned char *p, std::size_t at,
               std::size_t n) {
    if (high == 0)
        return pending == 0;
    const unsigned c0 = atLeast(b, 0xc0, high);
    const unsigned c2 = atLeast(b, 0xc2, high);
    const unsigned e0 = atLeast(b, 0xe0, high);
    const unsigned f0 = atLeast(b, 0xf0, high);
    const unsigned f5 = atLeast(b, 0xf5, high);
    if ((c0 & ~c2) | f5)  // C0, C1 and F5 to FF start no sequence
        return false;
    const unsigned continuation = high & ~c0;
    const unsigned wanted = (c2 << 1) | (e0 << 2) | (f0 << 3) | pending;
    if ((wanted & 0xffff) != continuation)
        return false;
    pending = wanted >> kBlock;
    unsigned checked = mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, splat(0xe0)),
                                                      _mm_cmpeq_epi8(b, splat(0xed))),
                                         _mm_cmpeq_epi8(b, splat(0xef)))) |
                       f0;
    for (; checked; checked &= checked - 1) {
        if (xmlSequenceLength(p, at + static_cast<std::size_t>(__builtin_ctz(checked)), n) == 0)
            return false;
    }
    return true;
}

// The last bytes of a text as a whole block, the rest filled with a letter that needs nothing.
__m128i tailBlock(const char *text, std::size_t length) {
    alignas(16) char block[kBlock];
    std::memset(block, 'a', kBlock);
    std::memcpy(block, text, length);
    return _mm_load_si128(reinterpret_cast<const __m128i *>(block));
}

// Appends the run before each escaped byte of a block, and the byte's reference; false at a
// control character XML cannot carry when `xmlOnly`.
bool escapeBlock(std::string &out, const char *text, std::size_t at, unsigned escaped,
                 std::size_t &start, bool xmlOnly) {
    for (; escaped; escaped &= escaped - 1) {
        const std::size_t i = at + static_cast<std::size_t>(__builtin_ctz(escaped));
        const auto c = static_cast<unsigned char>(text[i]);
        if (xmlOnly && c < 0x20 && c != 0x9 && c != 0xa && c != 0xd)
            return false;
        out.append(text + start, i - start);
        start = i + 1;
        appendEscape(out, c);
    }
    return true;
}

template <bool xmlOnly>
bool appendEscaped(std::string &out, std::string_view text) {
    const char *data = text.data();
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    const std::size_t n = text.size();
    std::size_t start = 0;
    std::size_t at = 0;
    unsigned pending = 0;
    for (; at + kBlock <= n; at += kBlock) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const unsigned high = highBytes(b);
        if (xmlOnly && !utf8Block(b, high, pending, bytes, at, n))
            return false;
        if (!escapeBlock(out, data, at, escapedBytes(b, high), start, xmlOnly))
            return false;
    }
    if (at < n) {
        const __m128i b = tailBlock(data + at, n - at);
        const unsigned high = highBytes(b);
        if (xmlOnly && !utf8Block(b, high, pending, bytes, at, n))
            return false;
        if (!escapeBlock(out, data, at, escapedBytes(b, high), start, xmlOnly))
            return false;
    } else if (pending) {
        return false;
    }
    out.append(data + start, n - start);
    return true;
}

}  // namespace

void appendEscapedSse2(std::string &out, std::string_view text) {
    appendEscaped<false>(out, text);
}

bool appendEscapedIfXmlSse2(std::string &out, std::string_view text) {
    return appendEscaped<true>(out, text);
}

}  // namespace xmlescape

#endif
