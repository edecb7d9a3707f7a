#pragma once

#include <string>
#include <string_view>

#include "qvcore_export.h"

// Escapes a text for use inside an XML attribute value quoted with either ' or ": the five
// markup characters become entities and control characters character references, so a value
// read back by an XML parser is the text itself (tabs and line breaks included).
QV_CORE_EXPORT void appendXmlAttributeEscaped(std::string &out, std::string_view text);
QV_CORE_EXPORT std::string escapeXmlAttribute(std::string_view text);
