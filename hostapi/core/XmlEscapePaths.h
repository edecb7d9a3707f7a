#pragma once

// The two paths behind appendXmlAttributeEscaped and appendXmlAttributeEscapedIfXml: a portable
// one a byte at a time and, where the compiler targets SSE2 (every x86-64), one that looks at 16
// bytes at a time and copies the runs between escapes whole. Both give the same bytes and the
// same answers; public for the tests, which check that they agree.

#include <cstddef>
#include <string>
#include <string_view>

#include "qvcore_export.h"

namespace xmlescape {

QV_CORE_EXPORT void appendEscapedScalar(std::string &out, std::string_view text);
QV_CORE_EXPORT bool appendEscapedIfXmlScalar(std::string &out, std::string_view text);
#ifdef __SSE2__
QV_CORE_EXPORT void appendEscapedSse2(std::string &out, std::string_view text);
QV_CORE_EXPORT bool appendEscapedIfXmlSse2(std::string &out, std::string_view text);
#endif

// What both paths share: whether a byte is a control character XML cannot carry, the entity or
// character reference of a byte that needs one, and the length of the well-formed UTF-8 sequence
// of an XML character at p[i] (a byte from 0x80), or 0.
inline bool isXmlControl(unsigned char c) {
    return c < 0x20 && c != 0x9 && c != 0xa && c != 0xd;
}
void appendEscape(std::string &out, unsigned char c);
std::size_t xmlSequenceLength(const unsigned char *p, std::size_t i, std::size_t n);

}  // namespace xmlescape
