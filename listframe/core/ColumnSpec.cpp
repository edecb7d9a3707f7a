/*
 * Turns the text that describes a grid column into a ColumnSpec. The text is upper-cased, split
 * into items and cut at each item's first "="; the key then picks the parser for the value. The
 * parsers answer nullopt for what they can't read, and such an item leaves the spec as it was, so
 * one bad item never spoils the others.
 */
#include "listframe/core/ColumnSpec.h"

#include <charconv>
#include <system_error>

#include "platform/data/AsciiFold.h"
#include "platform/data/DelimitedText.h"

std::optional<int> parseSpecInteger(std::string_view value) {
    // from_chars accepts a minus sign but no plus, so one leading plus is dropped here.
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    if (value.empty() || value.front() == '+')
        return std::nullopt;
    int result = 0;
    const char *end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, result);
    // The whole text must be the number: "12PX" stops early and 2147483648 overflows an int, so
    // both give nullopt.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return result;
}

std::optional<bool> parseSpecBoolean(std::string_view value) {
    if (value == "TRUE")
        return true;
    if (value == "FALSE")
        return false;
    std::string_view digits = value;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+')
        return std::nullopt;
    // Plain decimal notation only: no INF, NAN or hexadecimal forms.
    if (digits.find_first_not_of("0123456789.E+-") != std::string_view::npos)
        return std::nullopt;
    double number = 0;
    const char *end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, number, std::chars_format::general);
    // Out of range still names a number: a huge one is true, a tiny one is not zero either.
    if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return std::nullopt;
    // "0.0" is false and "0.5" true; "1E999" is out of range and counts as true.
    return ec == std::errc::result_out_of_range ? true : number != 0.0;
}

namespace {

// Looks for the word anywhere in the value, so "TALEFTJUSTIFY" also means left.
std::optional<ColumnAlignment> parseAlignment(std::string_view value) {
    if (value.find("LEFT") != std::string_view::npos)
        return ColumnAlignment::Left;
    if (value.find("RIGHT") != std::string_view::npos)
        return ColumnAlignment::Right;
    if (value.find("CENTER") != std::string_view::npos)
        return ColumnAlignment::Center;
    return std::nullopt;
}

// An unusable value leaves an earlier one standing: "WIDTH=200,WIDTH=ABC" keeps 200.
template <typename T>
void setIfValid(std::optional<T> &target, std::optional<T> value) {
    if (value)
        target = std::move(value);
}

}  // namespace

ColumnSpec parseColumnSpec(std::string_view text, int columnCount) {
    ColumnSpec spec;
    if (text.empty())
        return spec;
    // One semicolon anywhere makes it the separator, and commas then belong to the values:
    // "Title=A,B;Width=30" has two items.
    const char separator = text.find(';') != std::string_view::npos ? ';' : ',';
    // Values are upper-cased along with the keys, so the title "Code" comes out as "CODE".
    const std::string upper = asciiUppercased(text);
    for (const std::string &item : splitDelimitedText(upper, separator)) {
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string_view key = std::string_view(item).substr(0, eq);
        const std::string_view value = trimBlanks(std::string_view(item).substr(eq + 1));
        // An empty value counts as not set, so "TITLE=" can't blank a title.
        if (value.empty())
            continue;
        if (key == "WIDTH") {
            setIfValid(spec.width, parseSpecInteger(value));
        } else if (key == "TITLE") {
            spec.title = std::string(value);
        } else if (key == "ALIGNMENT" || key == "ALIGN") {
            setIfValid(spec.alignment, parseAlignment(value));
        } else if (key == "WORDWRAP") {
            setIfValid(spec.wordWrap, parseSpecBoolean(value));
        } else if (key == "CHECKBOX" || key == "CHECKBOXS") {
            setIfValid(spec.checkBoxes, parseSpecBoolean(value));
        } else if (key == "AUTOWIDTH") {
            setIfValid(spec.autoFitColWidth, parseSpecBoolean(value));
        } else if (key == "INDEX") {
            const std::optional<int> index = parseSpecInteger(value);
            // With 5 columns 0 to 4 pass; 5 is dropped, not clamped to the last position.
            if (index && *index >= 0 && *index < columnCount)
                spec.index = index;
        }
    }
    return spec;
}
