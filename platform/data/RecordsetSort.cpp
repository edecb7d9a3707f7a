#include "platform/data/RecordsetSort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/data/MessageText.h"
#include "platform/data/RecordsetStore.h"
#include "platform/data/TextCollation.h"
#include "platform/data/TextScan.h"

namespace {

[[noreturn]] void sortError(std::string_view text, const std::string &what) {
    // Appended piecewise: g++ 12 warns falsely (-Wrestrict) on a chain of + here.
    std::string message = "排序条件 \"";
    message.append(text.substr(0, 120)).append("\" 有误：").append(what);
    throw EDatabaseError(message);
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
        case SortCell::Text:
            // Only where a column mixes texts with other values, and for later keys that tie.
            return CompareCollated({a.p, a.length}, {b.p, b.length});
        default:
            return 0;
    }
}

struct Entry {
    SortCell key;
    std::uint32_t row;
};

// A text's collation key reduced for a fast first comparison: the eight bytes that follow the
// prefix all keys share, big-endian, so comparing two of them as integers orders them as their
// bytes do. Only when these are equal are the keys themselves compared.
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

// Rows per thread below which a sort or a batch of keys stays on one thread.
constexpr std::size_t kRowsPerThread = 50000;

std::size_t threadsFor(std::size_t rows) {
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(rows / kRowsPerThread, 1, std::min<std::size_t>(hardware, 8));
}

// work(0) .. work(count - 1), each on a thread of its own (the first on this one).
template <typename Work>
void runInParallel(std::size_t count, const Work &work) {
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < count; ++i)
        workers.emplace_back(work, i);
    work(0);
    for (std::thread &worker : workers)
        worker.join();
}

// std::stable_sort on several threads: blocks sorted side by side, then merged pairwise (a merge
// takes from the left block on ties, so the result is as stable as one sort).
template <typename T, typename Less>
void parallelStableSort(std::vector<T> &items, Less less) {
    std::size_t blocks = 1;
    while (blocks * 2 <= threadsFor(items.size()))
        blocks *= 2;
    if (blocks == 1) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    std::vector<std::size_t> bounds(blocks + 1);
    for (std::size_t b = 0; b <= blocks; ++b)
        bounds[b] = items.size() * b / blocks;
    runInParallel(blocks, [&](std::size_t b) {
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(bounds[b]),
                         items.begin() + static_cast<std::ptrdiff_t>(bounds[b + 1]), less);
    });
    std::vector<T> merged(items.size());
    for (std::size_t width = 1; width < blocks; width *= 2) {
        runInParallel(blocks / (2 * width), [&](std::size_t pair) {
            const std::size_t lo = bounds[pair * 2 * width], mid = bounds[pair * 2 * width + width],
                              hi = bounds[pair * 2 * width + 2 * width];
            std::merge(items.begin() + static_cast<std::ptrdiff_t>(lo),
                       items.begin() + static_cast<std::ptrdiff_t>(mid),
                       items.begin() + static_cast<std::ptrdiff_t>(mid),
                       items.begin() + static_cast<std::ptrdiff_t>(hi),
                       merged.begin() + static_cast<std::ptrdiff_t>(lo), less);
        });
        items.swap(merged);
    }
}

// The collation keys of the rows' texts, made once per sort: in blocks on several threads for a
// large list (a key costs far more than a comparison of two keys), each block its own buffer.
struct CollationKeys {
    std::vector<std::string> blocks;
    std::vector<std::string_view> keys;  // per row position, into `blocks`
};

CollationKeys collationKeys(const std::vector<Variant> &column,
                            const std::vector<std::uint32_t> &rows) {
    const std::size_t threads = threadsFor(rows.size());
    CollationKeys result;
    result.blocks.resize(threads);
    result.keys.resize(rows.size());
    std::vector<std::vector<std::size_t>> ends(threads);
    const std::size_t per = (rows.size() + threads - 1) / threads;
    auto make = [&](std::size_t block) {
        const std::size_t from = std::min(rows.size(), block * per);
        const std::size_t to = std::min(rows.size(), from + per);
        std::string &buffer = result.blocks[block];
        buffer.reserve((to - from) * 48);
        ends[block].reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            AppendCollationKey(column[rows[i]].textView(), buffer);
            ends[block].push_back(buffer.size());
        }
    };
    runInParallel(threads, make);
    // Views only once every buffer has stopped growing.
    for (std::size_t block = 0; block < threads; ++block) {
        std::size_t begin = 0;
        for (std::size_t k = 0; k < ends[block].size(); ++k) {
            result.keys[block * per + k] =
                std::string_view(result.blocks[block]).substr(begin, ends[block][k] - begin);
            begin = ends[block][k];
        }
    }
    return result;
}

// The common case of a title click: the first key is a column of texts only. Their collation
// keys are sorted as bytes.
bool sortTextRows(const RecordsetStore &store, const std::vector<SortKey> &keys,
                  std::vector<std::uint32_t> &rows) {
    const std::vector<Variant> &column = store.column(keys[0].column);
    for (const std::uint32_t row : rows) {
        if (column[row].type() != VarType::Text)
            return false;
    }
    if (rows.empty())
        return false;
    const CollationKeys collation = collationKeys(column, rows);
    std::size_t common = collation.keys[0].size();
    const std::string_view first = collation.keys[0];
    for (const std::string_view key : collation.keys) {
        std::size_t k = 0;
        const std::size_t limit = std::min(common, key.size());
        while (k < limit && key[k] == first[k])
            ++k;
        common = k;
    }
    std::vector<TextEntry> entries(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string_view key = collation.keys[i];
        entries[i] = TextEntry{headOf(key, common), key.data(),
                               static_cast<std::uint32_t>(key.size()), rows[i]};
    }
    const std::size_t from = common + 8;
    const bool descending = keys[0].descending;
    const auto less = [&](const TextEntry &a, const TextEntry &b) {
        const int c = compareTexts(a, b, from);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return compareLaterKeys(store, keys, a.row, b.row) < 0;
    };
    parallelStableSort(entries, less);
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
            sortError(text, "[ 缺少对应的 ]");
        if (name.empty())
            sortError(text, "第 " + std::to_string(keys.size() + 1) + " 项缺少字段名");
        SortKey key;
        key.column = store.fieldIndex(name);
        if (key.column < 0)
            sortError(text, "字段 " + quoted(name) + " 不存在");
        skipBlanks();
        const std::size_t wordStart = pos;
        while (pos < text.size() && isCriteriaNameChar(text[pos]))
            ++pos;
        const std::string_view word = text.substr(wordStart, pos - wordStart);
        if (equalsIgnoringAsciiCase(word, "DESC"))
            key.descending = true;
        else if (!word.empty() && !equalsIgnoringAsciiCase(word, "ASC"))
            sortError(text, quoted(word) + " 应为 ASC 或 DESC");
        keys.push_back(key);
        skipBlanks();
        if (pos == text.size())
            return keys;
        if (text[pos] != ',')
            sortError(text, "字段 " + quoted(name) + " 之后应为逗号");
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
