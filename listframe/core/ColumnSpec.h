#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qvcore_export.h"

enum class ColumnAlignment : std::uint8_t { Left, Right, Center };

// What a column specification text ("title=账套,align=left,width=200") asks of one grid column.
// Every member that the text does not set, or sets to an unusable value, is left empty: the
// column keeps that setting. A later item for the same key overrides an earlier one.
struct ColumnSpec {
    std::optional<int> width;
    std::optional<std::string> title;
    std::optional<ColumnAlignment> alignment;
    std::optional<bool> wordWrap;
    std::optional<bool> checkBoxes;
    std::optional<bool> autoFitColWidth;
    // Only a position the column can move to: 0 <= index < the grid's column count.
    std::optional<int> index;

    bool operator==(const ColumnSpec &) const = default;
};

// Parses a column specification. `columnCount` is the number of columns of the grid the column
// belongs to (it decides which INDEX values are usable). Never fails: keys outside the language,
// items without "=", empty values and values that do not fit their key are skipped.
QV_CORE_EXPORT ColumnSpec parseColumnSpec(std::string_view text, int columnCount);

// The specification's Boolean values: TRUE or FALSE (upper case, the text being upper-cased
// before), or a number where 0 is false. nullopt for anything else.
QV_CORE_EXPORT std::optional<bool> parseSpecBoolean(std::string_view value);

// A decimal integer with an optional sign that fits in 32 bits; nullopt otherwise.
QV_CORE_EXPORT std::optional<int> parseSpecInteger(std::string_view value);
