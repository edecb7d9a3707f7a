#pragma once

class TColumnEh;

// Gives `column` the title `title`, a text of translation context `context`, in the chosen
// language. A column specification upper-cases the title it sets, which leaves Chinese as it is
// but not a translation, so shown titles are set after the specification.
void setShownTitle(TColumnEh *column, const char *context, const char *title);
