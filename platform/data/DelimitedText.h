#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qvcore_export.h"

// Splits text the way the platform's string list reads its DelimitedText (non-strict): the
// delimiter, blanks and control characters end an item; runs of blanks and control characters
// are skipped; an item that begins with a double quote runs to the matching closing quote (a
// doubled quote inside stands for one) and may hold blanks and delimiters; a quote that is
// never closed runs to the end of the text. A delimiter at the very end adds one empty item.
QV_CORE_EXPORT std::vector<std::string> splitDelimitedText(std::string_view text, char delimiter);

// Removes leading and trailing blanks and control characters (bytes up to ' ').
QV_CORE_EXPORT std::string_view trimBlanks(std::string_view text);
