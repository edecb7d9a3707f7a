#include "listframe/core/FilterConditions.h"

#include "platform/data/ADODataSet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

std::string_view trimmed(std::string_view s) {
    // Blanks and control characters, as the original's Trim.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

void removeDashes(std::string_view s, std::string &out) {
    out.clear();
    for (char c : s) {
        if (c != '-')
            out += c;
    }
}

// Any code but "0" to "7" is the empty operator.
TFilterOp opCodeOf(std::string_view text) {
    int code = 0;
    const char *first = text.data();
    const char *last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, code);
    if (ec != std::errc() || end != last || first == last || code < 0 ||
        code > static_cast<int>(TFilterOp::Less))
        return TFilterOp::None;
    return static_cast<TFilterOp>(code);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isOrdered(TFilterOp op) {
    return op == TFilterOp::Greater || op == TFilterOp::Less;
}

bool textCondition(TFilterOp op, std::string_view v, std::string_view f) {
    switch (op) {
        case TFilterOp::Equal:
            return f == v;
        case TFilterOp::NotEqual:
            return f != v;
        case TFilterOp::BeginsWith:
            return !v.empty() && f.substr(0, v.size()) == v;
        case TFilterOp::EndsWith:
            return v.size() <= f.size() && f.substr(f.size() - v.size()) == v;
        case TFilterOp::Contains:
            return !v.empty() && f.find(v) != std::string_view::npos;
        case TFilterOp::NotContains:
            return v.empty() || f.find(v) == std::string_view::npos;
        default:
            return true;
    }
}

}  // namespace

std::string filterFieldType(TFieldType type, bool hasPickList) {
    switch (type) {
        case ftDate:
        case ftTime:
        case ftDateTime:
            return "date";
        case ftSmallint:
        case ftInteger:
        case ftFloat:
        case ftBCD:
        case ftLargeint:
        case ftFMTBcd:
            return hasPickList ? "string" : "number";
        default:
            return "string";
    }
}

bool parseFilterNumber(std::string_view text, double &value) {
    // Copied without group separators into a small buffer: no allocation per record.
    char buf[64];
    std::size_t n = 0;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    bool digits = false;
    for (; i < text.size() && (isDigit(text[i]) || text[i] == ','); ++i) {
        if (text[i] == ',') {
            // A group separator stands between digits only.
            if (!digits || i + 1 >= text.size() || !isDigit(text[i + 1]))
                return false;
            continue;
        }
        if (n + 1 >= sizeof buf)
            return false;
        buf[n++] = text[i];
        digits = true;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (!(isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') ||
            n + 1 >= sizeof buf)
            return false;
        buf[n++] = c;
        digits = digits || isDigit(c);
    }
    if (!digits)
        return false;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, parsed);
    if (ec != std::errc() || end != buf + n || !std::isfinite(parsed))
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

bool MatchCondition(std::string_view value, std::string_view fieldText, std::string_view opCode,
                    bool isDate) {
    std::string_view v = trimmed(value);
    std::string_view f = trimmed(fieldText);
    std::string vBuf, fBuf;
    if (isDate) {
        removeDashes(v, vBuf);
        removeDashes(f, fBuf);
        v = vBuf;
        f = fBuf;
    }
    const TFilterOp op = opCodeOf(opCode);
    if (isOrdered(op)) {
        double fv = 0, vv = 0;
        if (!parseFilterNumber(f, fv) || !parseFilterNumber(v, vv))
            return false;
        return op == TFilterOp::Greater ? fv > vv : fv < vv;
    }
    return textCondition(op, v, f);
}

std::vector<std::string> matchingPickListKeys(const std::vector<std::string> &captions,
                                              const std::vector<std::string> &keys,
                                              std::string_view value, std::string_view opCode) {
    std::vector<std::string> matched;
    for (std::size_t i = 0; i < captions.size() && i < keys.size(); ++i) {
        if (MatchCondition(value, captions[i], opCode, false))
            matched.push_back(keys[i]);
    }
    return matched;
}

std::string MatchPickListKeys(const std::vector<std::string> &captions,
                              const std::vector<std::string> &keys, std::string_view value,
                              std::string_view opCode) {
    std::string out;
    for (const std::string &key : matchingPickListKeys(captions, keys, value, opCode)) {
        out += key;
        out += ';';
    }
    return out;
}

TConditionFilter::TConditionFilter(std::vector<TFilterRowSpec> rows) {
    m_rows.reserve(rows.size());
    for (TFilterRowSpec &spec : rows) {
        Row row;
        row.field = spec.field;
        row.op = opCodeOf(spec.opCode);
        row.isDate = spec.isDate;
        row.lookup = spec.lookup;
        if (row.isDate)
            removeDashes(trimmed(spec.value), row.value);
        else
            row.value = std::string(trimmed(spec.value));
        row.valueIsNumber = parseFilterNumber(row.value, row.number);
        for (std::string &key : spec.matchedKeys)
            row.keys.insert(std::move(key));
        m_rows.push_back(std::move(row));
    }
}

bool TConditionFilter::rowAccepts(const Row &row, std::string_view fieldText) const {
    if (row.lookup)
        return row.keys.find(fieldText) != row.keys.end();
    std::string_view f = trimmed(fieldText);
    if (row.isDate) {
        removeDashes(f, m_undashed);
        f = m_undashed;
    }
    if (isOrdered(row.op)) {
        double number = 0;
        if (!row.valueIsNumber || !parseFilterNumber(f, number))
            return false;
        return row.op == TFilterOp::Greater ? number > row.number : number < row.number;
    }
    return textCondition(row.op, row.value, f);
}

int TConditionFilter::compareNumberCell(const Row &row, const Variant &cell) {
    // The text of a number holds 15 significant digits, so it differs from the value by less
    // than 1e-14 of it: unless the two are closer than that, the value itself decides as its
    // text would, without writing and reading the text.
    double value = 0;
    if (cell.type() == VarType::Integer)
        value = static_cast<double>(cell.asIntUnchecked());
    else if (cell.type() == VarType::Float)
        value = cell.asDoubleUnchecked();
    else
        return 0;
    if (!std::isfinite(value))
        return 0;
    const double gap = value - row.number;
    const double scale = std::max(std::fabs(value), std::fabs(row.number));
    if (std::fabs(gap) <= 1e-13 * scale)
        return 0;
    return gap > 0 ? 1 : -1;
}

bool TConditionFilter::accepts(const TDataSet &data) const {
    for (const Row &row : m_rows) {
        if (row.field < 0 || (!row.lookup && row.op == TFilterOp::None))
            continue;
        const Variant cell = data.fieldValue(row.field);
        if (row.numberField < 0)
            row.numberField = IsNumericFieldType(data.Fields(row.field).DataType()) ? 1 : 0;
        if (!row.lookup && !row.isDate && isOrdered(row.op) && row.valueIsNumber &&
            row.numberField == 1) {
            if (const int order = compareNumberCell(row, cell)) {
                if ((row.op == TFilterOp::Greater) != (order > 0))
                    return false;
                continue;
            }
        }
        std::string_view text;
        if (cell.type() == VarType::Text) {
            text = cell.textView();
        } else {
            m_text = data.Fields(row.field).AsString();
            text = m_text;
        }
        if (!rowAccepts(row, text))
            return false;
    }
    return true;
}

namespace {

// The pass's cursor moves through the dataset.
struct DataSetCursor {
    TDataSet &data;
    bool atStart() const { return data.Bof(); }
    void prior() { data.Prior(); }
    void remove() { data.Delete(); }
    void afterDeletingLast() {}  // the dataset moves to its new last record itself
};

// On an ADO dataset the moves go to its recordset, which shares the dataset's cursor: the same
// walk without the dataset's bookkeeping at every step (a fifth of the cost per delete). The
// dataset is put back in step once the walk is over.
struct RecordsetCursor {
    Recordset &rs;
    bool atStart() const { return rs.BOF(); }
    void prior() { rs.MovePrevious(); }
    void remove() { rs.Delete(); }
    void afterDeletingLast() { rs.MoveLast(); }
};

template <typename Cursor>
std::int64_t walkBack(Cursor cursor, TDataSet &data, const TConditionFilter &filter,
                      const std::function<void(std::int64_t, std::int64_t)> &progress) {
    const std::int64_t total = data.RecordCount();
    // About a hundred reports per pass, whatever its size.
    const std::int64_t step = std::max<std::int64_t>(1, total / 100);
    std::int64_t examined = 0;
    std::int64_t deleted = 0;
    // Count and position are followed here rather than asked of the dataset at every step.
    std::int64_t count = total;
    std::int64_t position = data.RecNo();
    if (progress)
        progress(0, total);
    while (count > 0 && position >= 1 && !cursor.atStart()) {
        const bool accepted = filter.accepts(data);
        ++examined;
        if (accepted) {
            cursor.prior();
            --position;
        } else {
            const bool wasLast = position == count;
            cursor.remove();
            ++deleted;
            --count;
            // The cursor now stands on the record after the deleted one, already examined and
            // kept (the same test would give the same answer): step back past it. After the
            // last record it stands on the new last one, not yet examined.
            if (wasLast) {
                --position;
                if (count > 0)
                    cursor.afterDeletingLast();
            } else if (count > 0) {
                cursor.prior();
                --position;
            }
        }
        if (progress && examined % step == 0 && examined < total)
            progress(examined, total);
    }
    if (progress)
        progress(total, total);
    return deleted;
}

}  // namespace

std::int64_t runFilterPass(TDataSet &data, const TConditionFilter &filter,
                           const std::function<void(std::int64_t, std::int64_t)> &progress) {
    auto *ado = dynamic_cast<TADODataSet *>(&data);
    if (!ado || !ado->Recordset() || !data.Active())
        return walkBack(DataSetCursor{data}, data, filter, progress);
    const std::int64_t deleted =
        walkBack(RecordsetCursor{*ado->Recordset()}, data, filter, progress);
    // Where the dataset's own walk ends: on the first record, at its beginning.
    data.First();
    return deleted;
}
