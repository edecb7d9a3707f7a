/*
 * Reads one column of the dataset's current record and converts it to the type asked for. A field
 * keeps only its index and definition and fetches the value from the dataset on each read. The
 * typed readers first deal with a missing record or an empty value by returning a default, whereas
 * Value() throws when there is no record. Conversions run through converted().
 */
#include <cmath>

#include "platform/data/DataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"
#include "platform/data/ShownText.h"

namespace {

bool isDateType(TFieldType type) {
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// A conversion of a field's value; a failure names the field.
template <typename Convert>
auto converted(const std::string &fieldName, Convert convert) {
    // Only EVariantError is reworded; other exceptions pass through unchanged.
    try {
        return convert();
    } catch (const EVariantError &e) {
        throw EVariantError(
            formatText(shown::translate("Field", "字段 \"%1\"：%2"), {fieldName, e.what()}));
    }
}

}  // namespace

TField::TField(TDataSet *dataSet, int index, TFieldDef def)
    : m_dataSet(dataSet), m_index(index), m_def(std::move(def)) {}

Variant TField::Value() const {
    if (m_dataSet->RecNo() <= 0)
        throw EDatabaseError(
            formatText(shown::translate("Field", "数据集 \"%1\" 当前没有记录，无法读取字段 \"%2\""),
                       {(m_dataSet->Name().empty() ? shown::translate("DataSet", "（未命名）")
                                                   : m_dataSet->Name()),
                        m_def.Name}));
    return m_dataSet->fieldValue(m_index);
}

// Without a current record a field reads as Null, as the VCL's fields do.
bool TField::IsNull() const {
    // The record test comes first, so the dataset is not asked for a value when there is no
    // current row.
    return m_dataSet->RecNo() <= 0 || m_dataSet->fieldValue(m_index).isNullOrEmpty();
}

std::string TField::AsString() const {
    if (m_dataSet->RecNo() <= 0)
        return {};
    const Variant v = m_dataSet->fieldValue(m_index);
    if (v.isNullOrEmpty())
        return {};
    return converted(m_def.Name, [&]() -> std::string {
        if (isDateType(m_def.DataType) && (v.isNumeric() || v.type() == VarType::Date)) {
            const double d = v.toFloat();
            // Only the time of day counts. Adding 1.0 gives formatOleDate a plain positive date:
            // 0.25 becomes 1.25, "1899-12-31 06:00:00", and the text from offset 11 is "06:00:00".
            // At midnight formatOleDate leaves out the time, hence the fixed text.
            if (m_def.DataType == ftTime) {
                const auto s = formatOleDate(std::fabs(d - std::trunc(d)) + 1.0);
                if (s && s->size() > 11)
                    return s->substr(11);
                return "00:00:00";
            }
            // A number outside the supported date range gives no text here and falls through to
            // toString().
            if (const auto s = formatOleDate(d))
                return *s;
        }
        if (m_def.DataType == ftBoolean && v.isNumeric())
            return v.toBool() ? "True" : "False";
        return v.toString();
    });
}

std::int64_t TField::AsInteger() const {
    if (IsNull())
        return 0;
    // IsNull() has already ruled out a missing record, so Value() does not throw its no-record
    // error here.
    return converted(m_def.Name, [this] { return Value().toInt(); });
}

double TField::AsFloat() const {
    if (IsNull())
        return 0.0;
    return converted(m_def.Name, [this] { return Value().toFloat(); });
}

double TField::AsDateTime() const {
    if (IsNull())
        return 0.0;
    return converted(m_def.Name, [this] { return Value().toDate(); });
}

bool TField::AsBoolean() const {
    if (IsNull())
        return false;
    return converted(m_def.Name, [this] { return Value().toBool(); });
}

std::string TField::DisplayText() const {
    return AsString();
}
