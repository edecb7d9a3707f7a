#include <cmath>
#include <optional>

#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/data/AsciiFold.h"

// After a reload every selected NodeID is looked up in the new data, as Locate on LookField
// (letter case ignored) would find it. Locating each entry by a walk over the dataset costs
// entries x records comparisons; instead the entries go into a hashed list and one walk over
// the records (stopping once every entry is found) gives each entry the first record that
// matches it. Entries whose shape or kinds the list cannot answer exactly (a text key for a
// numeric field and the like) go to Locate itself.

namespace {

constexpr std::int64_t kAskLocate = -1;

class EntryLocator {
public:
    // Raises the dataset's field-not-found error for a key name it lacks, as Locate does.
    EntryLocator(const TDataSet &dataSet, std::string_view lookField,
                 const std::vector<Variant> &entries)
        : m_positions(entries.size(), kAskLocate) {
        for (const int index : dataSet.KeyFieldIndexes(lookField))
            m_fields.push_back({index});
        if (m_fields.empty())
            return;  // Locate reports the missing key fields

        // Equal entries share the group of the first of them; an entry of the wrong shape
        // gets a key that matches nothing (NaN) and is left to Locate.
        TVariantList keys;
        keys.Reserve(static_cast<int>(entries.size()));
        std::vector<bool> shaped(entries.size(), false);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::optional<Variant> key = canonicalEntry(entries[i]);
            shaped[i] = key.has_value();
            keys.Add(key ? std::move(*key) : Variant(std::nan("")));
        }
        std::vector<int> group(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int first = shaped[i] ? keys.IndexOf(keys.Get(static_cast<int>(i))) : -1;
            group[i] = first >= 0 ? first : static_cast<int>(i);
        }
        std::size_t groups = 0;
        for (std::size_t i = 0; i < entries.size(); ++i)
            groups += shaped[i] && group[i] == static_cast<int>(i);
        // Most records match no entry: one bit per hash slice, small enough for the cache,
        // answers most of them without a probe of the list's table.
        std::size_t bitCount = 1024;
        while (bitCount < entries.size() * 8)
            bitCount *= 2;
        std::vector<std::uint64_t> bits(bitCount / 64, 0);
        auto bitOf = [bitCount](std::size_t hash) {
            return static_cast<std::size_t>(static_cast<std::uint64_t>(hash) >> 20) &
                   (bitCount - 1);
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (shaped[i]) {
                const std::size_t bit = bitOf(keys.Get(static_cast<int>(i)).hash());
                bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
            }
        }

        // Every record is read once, in the order the dataset keeps them (a sorted million read
        // by position would be read in random order); the matches come back by position.
        std::vector<std::int64_t> found(entries.size(), 0);
        std::vector<int> indexes;
        for (const Field &field : m_fields)
            indexes.push_back(field.index);
        std::vector<Variant> parts(m_fields.size());
        const auto keyOf = [&](const Variant *const *cells) {
            for (std::size_t k = 0; k < m_fields.size(); ++k)
                parts[k] = canonical(*cells[k]);
            return single() ? std::move(parts[0]) : Variant::array(parts);
        };
        const std::vector<std::int64_t> matches =
            groups == 0 ? std::vector<std::int64_t>()
                        : dataSet.PositionsWhere(
                              indexes,
                              [&](const Variant *const *cells) {
                                  for (std::size_t k = 0; k < m_fields.size(); ++k)
                                      note(m_fields[k], *cells[k]);
                                  const Variant key = keyOf(cells);
                                  const std::size_t bit = bitOf(key.hash());
                                  return (bits[bit / 64] & (std::uint64_t{1} << (bit % 64))) != 0 &&
                                         keys.IndexOf(key) >= 0;
                              },
                              /*firstOnly=*/false);
        std::vector<Variant> values(m_fields.size());
        std::vector<const Variant *> cells;
        for (const Variant &value : values)
            cells.push_back(&value);
        for (const std::int64_t position : matches) {
            for (std::size_t k = 0; k < m_fields.size(); ++k)
                values[k] = dataSet.ValueAt(position, m_fields[k].index);
            const int g = keys.IndexOf(keyOf(cells.data()));
            if (g >= 0 && found[static_cast<std::size_t>(g)] == 0)
                found[static_cast<std::size_t>(g)] = position;
        }
        // The answer holds where every record had keys of the entry's kinds; every record was
        // read.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (shaped[i] && comparable(entries[i]))
                m_positions[i] = found[static_cast<std::size_t>(group[i])];
        }
    }

    // The record number of the first record that matches entry `i`, 0 when none does,
    // kAskLocate when only Locate can tell.
    std::int64_t position(std::size_t i) const { return m_positions[i]; }

private:
    struct Field {
        int index;
        bool hasText = false;
        bool hasOther = false;  // a value that is neither text nor Null/Empty
    };

    bool single() const { return m_fields.size() == 1; }

    static void note(Field &field, const Variant &cell) {
        if (cell.isNullOrEmpty())
            return;
        if (cell.type() == VarType::Text)
            field.hasText = true;
        else
            field.hasOther = true;
    }

    static Variant canonical(Variant value) {
        if (value.isNullOrEmpty())
            return Variant::null();
        if (value.type() == VarType::Text)
            return Variant(asciiFolded(value.textView()));
        return value;
    }

    // The entry as the records' keys are kept, or nothing when its shape is not the key's.
    std::optional<Variant> canonicalEntry(const Variant &entry) const {
        if (single()) {
            if (entry.isArray())
                return std::nullopt;
            return canonical(entry);
        }
        if (!entry.isArray() || entry.size() != m_fields.size())
            return std::nullopt;
        std::vector<Variant> parts;
        parts.reserve(m_fields.size());
        for (std::size_t k = 0; k < m_fields.size(); ++k)
            parts.push_back(canonical(entry[k]));
        return Variant::array(std::move(parts));
    }

    // Locate compares texts with texts ignoring ASCII case, other values with values of the
    // same kind by their equality, and converts between a text and a number; only the first
    // two are answered here.
    static bool comparable(const Field &field, const Variant &key) {
        if (key.isNullOrEmpty())
            return true;
        if (key.type() == VarType::Text)
            return !field.hasOther;
        return !field.hasText;
    }
    bool comparable(const Variant &entry) const {
        if (single())
            return comparable(m_fields[0], entry);
        for (std::size_t k = 0; k < m_fields.size(); ++k) {
            if (!comparable(m_fields[k], entry[k]))
                return false;
        }
        return true;
    }

    std::vector<Field> m_fields;
    std::vector<std::int64_t> m_positions;
};

}  // namespace

void TBaseListFrame::SyncSelectedNodes() {
    // Without multi-selection there is no selection to re-validate.
    if (!MultiSelect())
        return;
    TDataSet *dataSet = m_dsData->DataSet();
    if (!dataSet || !dataSet->Active() || m_lookField.empty()) {
        m_selectedNodes->Clear();
        return;
    }
    const int count = m_selectedNodes->Count();
    if (count == 0)
        return;
    // Entries are asked from the last to the first; what is dropped goes at the end in one
    // pass (also when a handler raises half-way, as deleting one by one would have left it),
    // and the cursor ends on the record found last, where locating would have left it.
    std::vector<Variant> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        entries.push_back(m_selectedNodes->Get(i));
    const EntryLocator locator(*dataSet, m_lookField, entries);
    std::vector<char> keep(entries.size(), 1);
    std::int64_t located = 0;
    bool dropped = false;
    auto finish = [&] {
        if (dropped) {
            m_selectedNodes->Clear();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (keep[i])
                    m_selectedNodes->Add(entries[i]);
            }
        }
        if (located > 0 && dataSet->Active() && located <= dataSet->RecordCount() &&
            dataSet->RecNo() != located)
            dataSet->setRecNo(located);
    };
    struct OnError {
        decltype(finish) &run;
        bool done = false;
        ~OnError() {
            if (done)
                return;
            try {
                run();
            } catch (...) {
                // The handler's error is the one that propagates.
            }
        }
    } onError{finish};

    for (std::size_t i = entries.size(); i-- > 0;) {
        std::int64_t position = locator.position(i);
        if (position == kAskLocate)
            position = dataSet->Locate(m_lookField, entries[i], {.caseInsensitive = true})
                           ? dataSet->RecNo()
                           : 0;
        if (position <= 0) {
            keep[i] = 0;
            dropped = true;
            continue;
        }
        located = position;
        if (!m_onCanSelect.assigned())
            continue;
        // The handler may read the dataset: it stands on the record asked about.
        if (dataSet->RecNo() != position)
            dataSet->setRecNo(position);
        if (!canSelect(entries[i])) {
            keep[i] = 0;
            dropped = true;
        }
    }
    onError.done = true;
    finish();
}
