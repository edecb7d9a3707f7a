/*
 * Escapes text for XML attribute values and checks that UTF-8 text holds only characters XML 1.0
 * allows. Escaping copies runs of ordinary bytes in one piece and puts references in place of the
 * marked bytes. The plain version does not judge the text, while the IfXml version stops with
 * false at a character XML cannot hold; for both, the build picks the SSE2 or the byte-by-byte
 * path. escapeXmlAttribute checks the whole text first and then uses the plain version.
 * xmlSequenceLength decides on non-ASCII sequences for the byte-by-byte check and for
 * findNonXmlCharacter.
 */
#include "hostapi/core/XmlEscape.h"

#include <array>

#include "hostapi/core/XmlEscapePaths.h"

#include "platform/data/Exceptions.h"
#include "platform/data/ShownText.h"

namespace {

// One lookup per byte: replies are mostly text, hundreds of megabytes of it.
constexpr auto kNeedsEscape = [] {
    // Both quotes are marked, so the escaped text can stand between either kind. Bytes from 0x80
    // up stay unmarked and are copied as they are.
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (const char c : {'&', '<', '>', '"', '\''})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

}  // namespace

namespace xmlescape {

void appendEscape(std::string &out, unsigned char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Attribute-value normalisation would turn raw tabs and line breaks into blanks.
            out += "&#";
            // `c` is promoted to int here, so a tab gives &#9; and not the character itself.
            out += std::to_string(c);
            out += ';';
    }
}

// No overlong forms, no surrogates, nothing past U+10FFFF, neither U+FFFE nor U+FFFF.
std::size_t xmlSequenceLength(const unsigned char *p, std::size_t i, std::size_t n) {
    // Needs i < n. The result is the length of the sequence in bytes, or 0 if it is not valid.
    const unsigned char c = p[i];
    // Three bytes hold most CJK text: U+1000..U+CFFF are all XML characters.
    if (c >= 0xe1 && c <= 0xec && n - i >= 3 && (p[i + 1] & 0xc0) == 0x80 &&
        (p[i + 2] & 0xc0) == 0x80)
        return 3;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Bounds of the second byte, where the special limits of UTF-8 lie: e0 needs at least a0 and
    // f0 at least 90, or the form is overlong; ed ends at 9f, before the surrogates, and f4 at 8f,
    // which is U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
        code = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        code = c & 0x0fu;
        low = c == 0xe0 ? 0xa0 : 0x80;
        high = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        code = c & 0x07u;
        low = c == 0xf0 ? 0x90 : 0x80;
        high = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        // ASCII bytes end here too, so callers deal with those before they ask. So do stray
        // continuation bytes, c0 and c1, which could only begin overlong forms, and f5 upwards.
        return 0;
    }
    // The length is tested first, so that a sequence cut off by the end of the text is not read
    // past `n`.
    if (n - i < length || p[i + 1] < low || p[i + 1] > high)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (p[i + k] < 0x80 || p[i + k] > 0xbf)
            return 0;
        // Six bits per continuation byte: c3 a9 starts with 3, and 3 << 6 | 0x29 gives U+00E9.
        code = (code << 6) | (p[i + k] & 0x3fu);
    }
    // ef bf be keeps to the byte ranges but adds up to U+FFFE, so the code itself is checked last.
    return isXmlCharacter(code) ? length : 0;
}

void appendEscapedScalar(std::string &out, std::string_view text) {
    // `start` is where the run not yet copied begins. For "a<b" the loop appends "a" and "&lt;"
    // and moves `start` to 2; the append after the loop brings the "b".
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!kNeedsEscape[c])
            continue;
        out.append(text.data() + start, i - start);
        start = i + 1;
        appendEscape(out, c);
    }
    out.append(text.data() + start, text.size() - start);
}

// On false `out` is not cut back: runs and references from before the bad character may already be
// in it.
bool appendEscapedIfXmlScalar(std::string &out, std::string_view text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c >= 0x80) {
            const std::size_t length = xmlSequenceLength(p, i, n);
            if (length == 0)
                return false;
            i += length;
            continue;
        }
        if (kNeedsEscape[c]) {
            // Asked only of bytes the table marks, so ordinary ASCII costs a single lookup.
            if (isXmlControl(c))
                return false;
            out.append(text.data() + start, i - start);
            start = i + 1;
            appendEscape(out, c);
        }
        ++i;
    }
    out.append(text.data() + start, n - start);
    return true;
}

}  // namespace xmlescape

using xmlescape::isXmlControl;
using xmlescape::xmlSequenceLength;

void appendXmlAttributeEscaped(std::string &out, std::string_view text) {
#ifdef __SSE2__
    xmlescape::appendEscapedSse2(out, text);
#else
    xmlescape::appendEscapedScalar(out, text);
#endif
}

bool appendXmlAttributeEscapedIfXml(std::string &out, std::string_view text) {
#ifdef __SSE2__
    return xmlescape::appendEscapedIfXmlSse2(out, text);
#else
    return xmlescape::appendEscapedIfXmlScalar(out, text);
#endif
}

std::string escapeXmlAttribute(std::string_view text) {
    // Checked before anything is built. The index counts from 0, the message from 1: a bad first
    // byte is reported as byte 1.
    const std::size_t bad = findNonXmlCharacter(text);
    if (bad != std::string_view::npos)
        throw Exception(formatText(
            shown::translate("XmlEscape",
                             "文本含有 XML 无法表示的字符（第 %1 字节），不能作为请求参数发送"),
            {std::to_string(bad + 1)}));
    std::string out;
    // Enough for a text without escapes; each reference makes the result longer, and the string
    // then grows by itself.
    out.reserve(text.size());
    appendXmlAttributeEscaped(out, text);
    return out;
}

bool isXmlCharacter(std::uint32_t c) {
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) ||
           (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

std::size_t findNonXmlCharacter(std::string_view text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (isXmlControl(c))
                return i;
            ++i;
            continue;
        }
        const std::size_t length = xmlSequenceLength(p, i, n);
        // The index is that of the sequence's first byte, even where a later byte is at fault: 61
        // c3 28 gives 1.
        if (length == 0)
            return i;
        i += length;
    }
    return std::string_view::npos;
}

// Expects a code point up to U+10FFFF and does not look for surrogates. The lead byte takes the
// top bits and each further byte six more: U+20AC becomes e2 82 ac.
void appendUtf8(std::string &out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}
