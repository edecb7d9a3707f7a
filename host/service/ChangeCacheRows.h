#pragma once

// A kept answer of a method refreshed by its key (ChangeCache.h): the reply as written, once,
// and where each row stands in it, in reply order: about 24 bytes a row beside the reply's own.
// Rows are in order of their order value, then their key.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/service/NativeRead.h"
#include "host/service/ServiceCatalogue.h"

struct KeyedRowsUnusable {};  // the full read answers instead

struct KeyedRows {
    struct Place {
        std::int64_t order;
        std::int64_t key;    // an integer key, or its index in `textKeys`
        std::size_t offset;  // where its text begins in the reply
    };
    std::shared_ptr<const std::string> text;  // the document before the rows, the rows, after
    std::size_t rowsBegin = 0;
    std::size_t rowsEnd = 0;
    bool textKeyed = false;
    std::vector<Place> places;
    std::vector<std::string> textKeys;  // a text key's text, by index

    std::size_t rowEnd(std::size_t i) const {
        return i + 1 < places.size() ? places[i + 1].offset : rowsEnd;
    }
    std::string_view head() const { return std::string_view(*text).substr(0, rowsBegin); }
};

// A reply as kept: one grown by doubling gives its spare half back.
std::shared_ptr<const std::string> keptText(std::string reply);

// The keys touched since an answer: integers, or texts for a text key.
struct TouchedKeys {
    std::unordered_set<std::int64_t> integers;
    std::unordered_set<std::string> texts;

    std::size_t size() const { return integers.size() + texts.size(); }
    void add(const NativeValue &key);
    // The JSON array the <rows> statement reads as :Keys.
    std::string json() const;
};

// Collects the places of the rows of a read as it writes them (a full read or the re-read of
// touched rows). The key and order columns that are not reply columns are read, not written; a
// column the method does not declare makes the answer unusable (typed from the result by the
// full read alone).
class KeyedRowsReader : public NativeRowObserver {
public:
    explicit KeyedRowsReader(const CatalogueMethod &method) : m_method(method) {}

    std::vector<std::size_t> columns(const std::vector<std::string> &names,
                                     std::vector<bool> &hidden) override;
    void row(const NativeValue *values, std::size_t begin, std::size_t end) override;
    void rowsEnd(std::size_t end) override { m_rowsEnd = end; }

    // The rows of `reply`, the read's text, put in order where they came in another (a re-read
    // of touched keys, an aggregate's <all>). Raises KeyedRowsUnusable when a key comes twice.
    KeyedRows finish(std::string reply);

private:
    void sortRows(std::string &reply);

    const CatalogueMethod &m_method;
    KeyedRows m_rows;
    bool m_unsorted = false;
    bool m_first = true;
    std::size_t m_rowsEnd = 0;
};

// The answer with the touched keys' rows replaced by `now`, the re-read of those keys (a
// touched key whose row is not there is gone), written in one pass. Raises KeyedRowsUnusable
// when `now` does not fit (another head, a key not touched).
KeyedRows mergeKeyedRows(const KeyedRows &kept, const TouchedKeys &touched, const KeyedRows &now);
