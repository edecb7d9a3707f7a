/*
 * Works out a frame's new LookField text and names without touching the frame itself.
 */
#include "listframe/core/LookField.h"

#include <algorithm>

#include "platform/data/DelimitedText.h"

std::optional<LookFieldAssignment> assignLookField(std::string_view current,
                                                   std::string_view value) {
    if (value == current)
        return std::nullopt;
    LookFieldAssignment result;
    std::string text(trimBlanks(value));
    std::replace(text.begin(), text.end(), ',', ';');
    std::replace(text.begin(), text.end(), '|', ';');
    // Only one separator goes per end: ",a|b;;" gives "a;b;". A lone ";" is used up here, hence
    // the second empty test.
    if (!text.empty() && text.front() == ';')
        text.erase(0, 1);
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    result.text = std::move(text);
    if (!result.text.empty())
        result.keyFields = splitDelimitedText(result.text, ';');
    return result;
}
