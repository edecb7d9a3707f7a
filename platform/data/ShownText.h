#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "qvcore_export.h"

// Texts this Qt-free code shows (its error messages) in the program's language.
//
// A text is written as a Chinese sentence with %1 ... %9 for its values and marked for the
// translation tools: `formatText(shown::translate("Context", "数据集 \"%1\" 未打开"), {name})`.
// A program that installs a user-interface translation also installs the function that
// translates these texts; without one they stay as written.

// Marks a text that Qt code translates itself, in `scope`. The same definition as Qt's, so the
// two may meet in one file.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

using TTextTranslator = std::string (*)(const char *context, const char *source);

// Any thread; set once at start, before texts are shown. nullptr: texts as written.
QV_CORE_EXPORT void setTextTranslator(TTextTranslator translator);

namespace shown {
// `source` of translation context `context` in the program's language.
QV_CORE_EXPORT std::string translate(const char *context, const char *source);
}  // namespace shown

// `pattern` with %1 ... %9 replaced by `args` in one pass, so a value's own "%2" stays as it is;
// a marker without a value stays too.
QV_CORE_EXPORT std::string formatText(std::string_view pattern,
                                      std::initializer_list<std::string_view> args);
