#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qvcore_export.h"

// Escapes a text for use inside an XML attribute value quoted with either ' or ": the five
// markup characters become entities and control characters character references, so a value
// read back by an XML parser is the text itself (tabs and line breaks included). This is the
// rowset writer's form: it writes every text, and the rowset reader takes back what it wrote.
QV_CORE_EXPORT void appendXmlAttributeEscaped(std::string &out, std::string_view text);
// The same in one pass with the check of findNonXmlCharacter: false, with `out` partly
// written, when the text holds what XML 1.0 cannot carry or is no well-formed UTF-8.
QV_CORE_EXPORT bool appendXmlAttributeEscapedIfXml(std::string &out, std::string_view text);

// The same for a request value, which must arrive as it was sent: raises Exception when the text
// holds what XML 1.0 cannot carry (a NUL or another control character but tab and line breaks,
// U+FFFE, U+FFFF, bytes that are no UTF-8), rather than send a value the reader would cut.
QV_CORE_EXPORT std::string escapeXmlAttribute(std::string_view text);

// The offset of the first byte of `text` that starts no character XML 1.0 can carry, or npos.
QV_CORE_EXPORT std::size_t findNonXmlCharacter(std::string_view text);

// Whether XML 1.0 can carry the code point (as a character or a character reference).
QV_CORE_EXPORT bool isXmlCharacter(std::uint32_t codePoint);

// Appends the UTF-8 bytes of a code point, as an XML parser writes a character reference (one to
// four bytes, surrogates included).
QV_CORE_EXPORT void appendUtf8(std::string &out, std::uint32_t codePoint);
