#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class RecordsetStore;

struct SortKey {
    int column = 0;
    bool descending = false;
};

// "f1 [ASC|DESC], f2 ..." (names case-insensitive, optionally in [brackets]); blank text gives
// no keys. Raises EDatabaseError for an unknown field or a malformed item.
std::vector<SortKey> parseSortText(std::string_view text, const RecordsetStore &store);

// Stable: rows with equal keys keep their order. Empty values and Null come first ascending,
// then Booleans, numbers and dates by value, texts in the Chinese collation (TextCollation.h).
void sortRows(const RecordsetStore &store, const std::vector<SortKey> &keys,
              std::vector<std::uint32_t> &rows);
