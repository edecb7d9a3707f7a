#include <unordered_map>

#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/data/AsciiFold.h"

// After a reload every selected NodeID is looked up in the new data, as Locate on LookField
// (letter case ignored) would find it. Locating each entry by a walk over the dataset costs
// entries x records comparisons; instead the dataset's keys are read once into a hash index
// and each entry costs one look-up. Entries whose shape or kinds the index cannot answer
// exactly (a text key for a numeric field and the like) go to Locate itself.

namespace {

constexpr std::int64_t kAskLocate = -1;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

class KeyIndex {
public:
    // Raises the dataset's field-not-found error for a key name it lacks, as Locate does.
    KeyIndex(const TDataSet &dataSet, std::string_view lookField) {
        std::size_t start = 0;
        while (start <= lookField.size()) {
            std::size_t end = lookField.find(';', start);
            if (end == std::string_view::npos)
                end = lookField.size();
            const std::string_view name = trimmed(lookField.substr(start, end - start));
            if (!name.empty())
                m_fields.push_back({dataSet.FieldByName(name).Index()});
            start = end + 1;
        }
        if (m_fields.empty())
            return;  // Locate reports the missing key fields
        const std::int64_t count = dataSet.RecordCount();
        m_positions.reserve(static_cast<std::size_t>(count));
        std::vector<Variant> parts(m_fields.size());
        for (std::int64_t position = 1; position <= count; ++position) {
            for (std::size_t k = 0; k < m_fields.size(); ++k) {
                Variant cell = dataSet.ValueAt(position, m_fields[k].index);
                note(m_fields[k], cell);
                parts[k] = canonical(std::move(cell));
            }
            // Locate stops at the first match: keep the first position of equal keys.
            m_positions.try_emplace(single() ? parts[0] : Variant::array(parts), position);
        }
    }

    // The record number of the first record whose key matches `entry`, 0 when none does,
    // kAskLocate when only Locate can tell.
    std::int64_t find(const Variant &entry) const {
        if (m_fields.empty())
            return kAskLocate;
        if (single()) {
            if (entry.isArray() || !comparable(m_fields[0], entry))
                return kAskLocate;
            return lookUp(canonical(entry));
        }
        if (!entry.isArray() || entry.size() != m_fields.size())
            return kAskLocate;
        std::vector<Variant> parts;
        parts.reserve(m_fields.size());
        for (std::size_t k = 0; k < m_fields.size(); ++k) {
            if (!comparable(m_fields[k], entry[k]))
                return kAskLocate;
            parts.push_back(canonical(entry[k]));
        }
        return lookUp(Variant::array(std::move(parts)));
    }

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

    static Variant canonical(Variant value) {
        if (value.isNullOrEmpty())
            return Variant::null();
        if (value.type() == VarType::Text)
            return Variant(asciiFolded(value.textView()));
        return value;
    }

    std::int64_t lookUp(const Variant &key) const {
        const auto it = m_positions.find(key);
        return it == m_positions.end() ? 0 : it->second;
    }

    std::vector<Field> m_fields;
    std::unordered_map<Variant, std::int64_t, VariantHash> m_positions;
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
    const KeyIndex index(*dataSet, m_lookField);

    // Entries are asked from the last to the first; what is dropped goes at the end in one
    // pass (also when a handler raises half-way, as deleting one by one would have left it),
    // and the cursor ends on the record found last, where locating would have left it.
    std::vector<Variant> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        entries.push_back(m_selectedNodes->Get(i));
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
        std::int64_t position = index.find(entries[i]);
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
