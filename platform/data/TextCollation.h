#pragma once

#include <string>
#include <string_view>

#include "qvcore_export.h"

// Texts in the order people who read Chinese expect them: the Chinese collation (pinyin, as
// spreadsheets sort Chinese text by default), other scripts by their own rules. Safe to use on
// any number of threads at once. Invalid UTF-8 reads as U+FFFD; should the collation
// be unavailable, texts order by their UTF-8 bytes.
//
// The sort key of a text, compared byte by byte (memcmp, shorter first on a shared prefix),
// orders texts as Compare does; a sort makes each text's key once and compares only keys.
QV_CORE_EXPORT void AppendCollationKey(std::string_view utf8, std::string &out);
// Below 0, 0 or above 0 as `a` comes before, with or after `b`.
QV_CORE_EXPORT int CompareCollated(std::string_view a, std::string_view b);
