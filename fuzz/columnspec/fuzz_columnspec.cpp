// Feeds arbitrary text to the column specification parser and the LookField normaliser, and
// checks the promises their callers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "listframe/core/ColumnSpec.h"
#include "listframe/core/LookField.h"
#include "platform/data/AsciiFold.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the grid's column count, the rest is the text.
    const int columnCount = data[0] % 8;
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);

    const ColumnSpec spec = parseColumnSpec(text, columnCount);
    if (spec.index && (*spec.index < 0 || *spec.index >= columnCount))
        std::abort();
    if (spec.title && spec.title->empty())
        std::abort();
    if (spec.title && asciiUppercased(*spec.title) != *spec.title)
        std::abort();

    const auto look = assignLookField("", text);
    if (look) {
        if (look->text.empty() == look->keyFields.has_value())
            std::abort();
        if (look->text.find_first_of(",|") != std::string::npos)
            std::abort();
        // Assigning the stored text again changes nothing.
        if (assignLookField(look->text, look->text))
            std::abort();
    }
    return 0;
}
