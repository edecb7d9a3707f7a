/*
 * One position walks the text. Each round reads one item, quoted or plain, skips the blanks after
 * it, then takes at most one delimiter. Results are copies, while trimBlanks returns a view into
 * the caller's text.
 */
#include "platform/data/DelimitedText.h"

namespace {

// NUL counts as a control character here; the text is never cut at it.
bool isBlank(char c) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and count
    // as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

// Reads a quoted item starting at the opening quote text[pos]; pos ends after the closing quote.
std::string readQuoted(std::string_view text, std::size_t &pos) {
    std::string item;
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c != '"') {
            item += c;
            continue;
        }
        // A doubled quote is tested before the item ends, so "a""b" gives a"b.
        if (pos < text.size() && text[pos] == '"') {
            item += '"';
            ++pos;
            continue;
        }
        return item;
    }
    return item;
}

}  // namespace

std::vector<std::string> splitDelimitedText(std::string_view text, char delimiter) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    const std::size_t size = text.size();
    auto skipBlanks = [&] {
        while (pos < size && isBlank(text[pos]))
            ++pos;
    };
    skipBlanks();
    while (pos < size) {
        if (text[pos] == '"') {
            items.push_back(readQuoted(text, pos));
        } else {
            const std::size_t start = pos;
            // May stop at once on a delimiter: a,,b gives a, an empty item and b. The delimiter is
            // then consumed below, so the loop still advances.
            while (pos < size && !isBlank(text[pos]) && text[pos] != delimiter)
                ++pos;
            items.emplace_back(text.substr(start, pos - start));
        }
        skipBlanks();
        if (pos < size && text[pos] == delimiter) {
            if (pos + 1 == size)
                items.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
    return items;
}

std::string_view trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}
