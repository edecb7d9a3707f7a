#pragma once

#include <initializer_list>

class TBaseListFrame;
class TColumnEh;

// Gives `column` the title `title`, a text of translation context `context`, in the chosen
// language. A column specification upper-cases the title it sets, which leaves Chinese as it is
// but not a translation, so shown titles are set after the specification.
void setShownTitle(TColumnEh *column, const char *context, const char *title);

// A column of a list as its code sets it up: field, column specification, shown title (a text
// of the caller's translation context).
struct TShownColumn {
    const char *field;
    const char *spec;
    const char *title;
};
// Finds (making) each column of `frame`, applies its specification, then its shown title.
void applyShownColumns(TBaseListFrame *frame, const char *context,
                       std::initializer_list<TShownColumn> columns);
