#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvcore_export.h"

// The outcome of assigning a text to a list frame's LookField.
struct LookFieldAssignment {
    std::string text;  // the normalised text to store
    // The key-field names split from `text`; nullopt when the text is empty, in which case the
    // key-field list keeps what it held (it is not consulted while LookField is empty).
    std::optional<std::vector<std::string>> keyFields;

    bool operator==(const LookFieldAssignment &) const = default;
};

// Normalises `value` as the new LookField of a frame whose stored text is `current`: blanks
// trimmed, "," and "|" read as ";", one ";" dropped at each end, the names split by the string
// list's delimited-text rules. nullopt when `value` equals `current` exactly: nothing changes.
QV_CORE_EXPORT std::optional<LookFieldAssignment> assignLookField(std::string_view current,
                                                                  std::string_view value);
