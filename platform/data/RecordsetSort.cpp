#include "platform/data/RecordsetSort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/data/MessageText.h"
#include "platform/data/RecordsetStore.h"
#include "platform/data/ShownText.h"
#include "platform/data/TextScan.h"

namespace {

[[noreturn]] void sortError(std::string_view text, const std::string &what) {
    throw EDatabaseError(formatText(shown::translate("RecordsetSort", "排序条件 \"%1\" 有误：%2"),
                                    {text.substr(0, 120), what}));
}

// A cell reduced to what ordering needs; texts point into the store.
struct SortCell {
    enum Class : std::uint8_t { None, Boolean, Number, Text, Other };
    std::uint8_t cls = None;
    bool isInt = false;
    std::uint32_t length = 0;
    union {
        std::int64_t i = 0;
        double d;
        const char *p;
    };
};

SortCell sortCell(const Variant &v) {
    SortCell c;
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
            break;
        case VarType::Boolean:
            c.cls = SortCell::Boolean;
            c.i = v.asBoolUnchecked() ? 1 : 0;
            c.isInt = true;
            break;
        case VarType::Integer:
            c.cls = SortCell::Number;
            c.isInt = true;
            c.i = v.asIntUnchecked();
            break;
        case VarType::Float:
        case VarType::Date:
            c.cls = SortCell::Number;
            // NaN sorts with the smallest numbers, so the order stays a strict weak one.
            c.d = std::isnan(v.asDoubleUnchecked()) ? -std::numeric_limits<double>::infinity()
                                                    : v.asDoubleUnchecked();
            break;
        case VarType::Text: {
            const std::string_view t = v.textView();
            c.cls = SortCell::Text;
            c.p = t.data();
            c.length = static_cast<std::uint32_t>(t.size());
            break;
        }
        case VarType::Array:
            c.cls = SortCell::Other;
            break;
    }
    return c;
}

int compareCells(const SortCell &a, const SortCell &b) {
    if (a.cls != b.cls)
        return a.cls < b.cls ? -1 : 1;
    switch (a.cls) {
        case SortCell::Boolean:
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        case SortCell::Number:
            if (a.isInt && b.isInt)
                return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
            else {
                const double x = a.isInt ? static_cast<double>(a.i) : a.d;
                const double y = b.isInt ? static_cast<double>(b.i) : b.d;
                return x < y ? -1 : (x > y ? 1 : 0);
            }
        case SortCell::Text: {
            const std::uint32_t n = std::min(a.length, b.length);
            const int c = n ? std::memcmp(a.p, b.p, n) : 0;
            if (c != 0)
                return c < 0 ? -1 : 1;
            return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
        }
        default:
            return 0;
    }
}

struct Entry {
    SortCell key;
    std::uint32_t row;
};

// A text key reduced for a fast first comparison: the eight bytes that follow the prefix all
// keys share, big-endian, so comparing two of them as integers orders them as their bytes do.
// Only when these are equal are the texts themselves compared.
struct TextEntry {
    std::uint64_t head;
    const char *text;
    std::uint32_t length;
    std::uint32_t row;
};

std::uint64_t headOf(std::string_view text, std::size_t from) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t at = from + i;
        head = (head << 8) | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0u);
    }
    return head;
}

// The order of rows a and b by the keys after the first, which tie: below 0, 0 or above 0.
int compareLaterKeys(const RecordsetStore &store, const std::vector<SortKey> &keys, std::size_t a,
                     std::size_t b) {
    for (std::size_t k = 1; k < keys.size(); ++k) {
        const std::vector<Variant> &column = store.column(keys[k].column);
        const int c = compareCells(sortCell(column[a]), sortCell(column[b]));
        if (c != 0)
            return keys[k].descending ? -c : c;
    }
    return 0;
}

int compareTexts(const TextEntry &a, const TextEntry &b, std::size_t from) {
    if (a.head != b.head)
        return a.head < b.head ? -1 : 1;
    // Equal heads: the texts agree up to from + 8 (or are shorter); compare from there.
    const std::size_t start = std::min<std::size_t>(from, std::min(a.length, b.length));
    const std::size_t n = std::min(a.length, b.length) - start;
    const int c = n ? std::memcmp(a.text + start, b.text + start, n) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}

// The common case of a title click: the first key is a column of texts only.
bool sortTextRows(const RecordsetStore &store, const std::vector<SortKey> &keys,
                  std::vector<std::uint32_t> &rows) {
    const std::vector<Variant> &column = store.column(keys[0].column);
    std::size_t common = std::string::npos;
    std::string_view first;
    for (const std::uint32_t row : rows) {
        const Variant &cell = column[row];
        if (cell.type() != VarType::Text)
            return false;
        const std::string_view text = cell.textView();
        if (common == std::string::npos) {
            first = text;
            common = text.size();
            continue;
        }
        std::size_t k = 0;
        const std::size_t limit = std::min(common, text.size());
        while (k < limit && text[k] == first[k])
            ++k;
        common = k;
    }
    if (common == std::string::npos)
        return false;
    std::vector<TextEntry> entries(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string_view text = column[rows[i]].textView();
        entries[i] = TextEntry{headOf(text, common), text.data(),
                               static_cast<std::uint32_t>(text.size()), rows[i]};
    }
    const std::size_t from = common + 8;
    const bool descending = keys[0].descending;
    const auto less = [&](const TextEntry &a, const TextEntry &b) {
        const int c = compareTexts(a, b, from);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return compareLaterKeys(store, keys, a.row, b.row) < 0;
    };
    std::stable_sort(entries.begin(), entries.end(), less);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = entries[i].row;
    return true;
}

}  // namespace

std::vector<SortKey> parseSortText(std::string_view text, const RecordsetStore &store) {
    std::vector<SortKey> keys;
    std::size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && isScanBlank(text[pos]))
            ++pos;
    };
    skipBlanks();
    if (pos == text.size())
        return keys;
    for (;;) {
        skipBlanks();
        std::string_view name;
        if (!scanCriteriaName(text, pos, name))
            sortError(text, shown::translate("RecordsetSort", "[ 缺少对应的 ]"));
        if (name.empty())
            sortError(text, formatText(shown::translate("RecordsetSort", "第 %1 项缺少字段名"),
                                       {std::to_string(keys.size() + 1)}));
        SortKey key;
        key.column = store.fieldIndex(name);
        if (key.column < 0)
            sortError(text, formatText(shown::translate("RecordsetSort", "字段 %1 不存在"),
                                       {quoted(name)}));
        skipBlanks();
        const std::size_t wordStart = pos;
        while (pos < text.size() && isCriteriaNameChar(text[pos]))
            ++pos;
        const std::string_view word = text.substr(wordStart, pos - wordStart);
        if (equalsIgnoringAsciiCase(word, "DESC"))
            key.descending = true;
        else if (!word.empty() && !equalsIgnoringAsciiCase(word, "ASC"))
            sortError(text, formatText(shown::translate("RecordsetSort", "%1 应为 ASC 或 DESC"),
                                       {quoted(word)}));
        keys.push_back(key);
        skipBlanks();
        if (pos == text.size())
            return keys;
        if (text[pos] != ',')
            sortError(text, formatText(shown::translate("RecordsetSort", "字段 %1 之后应为逗号"),
                                       {quoted(name)}));
        ++pos;
    }
}

void sortRows(const RecordsetStore &store, const std::vector<SortKey> &keys,
              std::vector<std::uint32_t> &rows) {
    if (keys.empty() || rows.size() < 2)
        return;
    if (sortTextRows(store, keys, rows))
        return;
    const std::vector<Variant> &firstColumn = store.column(keys[0].column);
    std::vector<Entry> entries(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        entries[i] = Entry{sortCell(firstColumn[rows[i]]), rows[i]};
    const bool firstDescending = keys[0].descending;
    const auto less = [&](const Entry &a, const Entry &b) {
        const int c = compareCells(a.key, b.key);
        if (c != 0)
            return firstDescending ? c > 0 : c < 0;
        return compareLaterKeys(store, keys, a.row, b.row) < 0;
    };
    std::stable_sort(entries.begin(), entries.end(), less);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = entries[i].row;
}
