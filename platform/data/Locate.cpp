/*
 * Finds the first row whose key fields match the given values and makes it current. Locate
 * resolves the field names to indexes, pairs them by position with the key values, and passes
 * doPositionsWhere a test built on keyMatches. The cursor moves only after a match; otherwise the
 * result is false and position and flags stay as they were.
 */
#include <cmath>

#include "platform/data/AsciiFold.h"
#include "platform/data/DataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/ShownText.h"

namespace {

bool textMatches(std::string_view cell, std::string_view key, const TLocateOptions &o) {
    // A partial key is a prefix test counted in bytes: key "AB" matches cell "ABC", but a cell
    // shorter than the key fails.
    if (o.partialKey) {
        if (cell.size() < key.size())
            return false;
        cell = cell.substr(0, key.size());
    }
    return o.caseInsensitive ? equalsIgnoringAsciiCase(cell, key) : cell == key;
}

// A text against a number or a date, the text converted to the other's kind.
bool textEqualsValue(const Variant &text, const Variant &value) {
    // Text that cannot be converted means no match, not an error, so one odd cell does not abort
    // the search.
    try {
        if (value.type() == VarType::Date)
            return text.toDate() == value.asDoubleUnchecked();
        const double number = text.toFloat();
        return std::isfinite(number) && Variant(number) == value;
    } catch (const EVariantError &) {
        return false;
    }
}

// A key matches a cell of another kind when it converts to the cell's kind, as the VCL
// converts key values to the field's type: '12' finds 12, 12 finds '12'.
bool keyMatches(const Variant &cell, const Variant &key, const TLocateOptions &o) {
    // Empty values are settled before any conversion: an empty key matches only an empty cell,
    // never 0.
    if (key.isNullOrEmpty())
        return cell.isNullOrEmpty();
    if (cell.isNullOrEmpty())
        return false;
    const bool cellText = cell.type() == VarType::Text;
    const bool keyText = key.type() == VarType::Text;
    if (cellText && keyText)
        return textMatches(cell.textView(), key.textView(), o);
    if (keyText && (cell.isNumeric() || cell.type() == VarType::Date))
        return textEqualsValue(key, cell);
    if (cellText && (key.isNumeric() || key.type() == VarType::Date))
        return textEqualsValue(cell, key);
    // One side is text and the other neither number nor date, so both are compared as text and the
    // locate options apply again.
    if (cellText || keyText) {
        try {
            return textMatches(cell.toString(), key.toString(), o);
        } catch (const EVariantError &) {
            return false;
        }
    }
    return cell == key;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<int> TDataSet::KeyFieldIndexes(std::string_view keyFields) const {
    std::vector<int> fields;
    std::size_t start = 0;
    // For "a;b" start takes the values 0, 2 and 4, and 4 exceeds the size of 3 and ends the loop.
    // Empty names are skipped, so "a;;b" gives two fields. The order is kept because Locate pairs
    // fields with values by position.
    while (start <= keyFields.size()) {
        std::size_t end = keyFields.find(';', start);
        if (end == std::string_view::npos)
            end = keyFields.size();
        const std::string_view name = trimmed(keyFields.substr(start, end - start));
        if (!name.empty())
            fields.push_back(FieldByName(name).Index());
        start = end + 1;
    }
    return fields;
}

bool TDataSet::Locate(std::string_view keyFields, const Variant &keyValues,
                      TLocateOptions options) {
    checkActive();
    const std::vector<int> fields = KeyFieldIndexes(keyFields);
    if (fields.empty())
        throw EDatabaseError(formatText(
            shown::translate("DataSet", "数据集 \"%1\" 的定位缺少关键字段"), {displayName()}));
    std::vector<Variant> keys;
    // A single field accepts either the bare value or an array of one element.
    if (fields.size() == 1) {
        keys.push_back(keyValues.isArray() && keyValues.size() == 1 ? keyValues[0] : keyValues);
    } else {
        if (!keyValues.isArray() || keyValues.size() != fields.size())
            throw EDatabaseError(formatText(
                shown::translate(
                    "DataSet", "数据集 \"%1\" 的定位有 %2 个关键字段，但键值不是 %3 个元素的数组"),
                {displayName(), std::to_string(fields.size()), std::to_string(fields.size())}));
        keys = keyValues.elements();
    }
    const std::vector<std::int64_t> found = doPositionsWhere(
        fields,
        [&](const Variant *const *cells) {
            // cells[k] belongs to fields[k] and so to keys[k]; the first mismatch rejects the row.
            for (std::size_t k = 0; k < keys.size(); ++k) {
                if (!keyMatches(*cells[k], keys[k], options))
                    return false;
            }
            return true;
        },
        /*firstOnly=*/true);
    if (found.empty())
        return false;
    // Position and flags are set before dataChanged(), so that whatever reacts to the change sees
    // the found row.
    doSetPosition(found.front());
    setCursorFlags(false, false);
    dataChanged();
    return true;
}
