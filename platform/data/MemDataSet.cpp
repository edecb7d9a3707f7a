/*
 * Implements a dataset over rows the program supplies itself. setFields comes first, while the
 * dataset is closed: it builds the table that appendRow fills and doOpen requires. Rows may be
 * added before or after opening. The do... methods pass cursor work on to the table, whose cursor
 * is the dataset's position.
 */
#include "platform/data/ADODataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/ShownText.h"

// The rows live in a recordset of our own, which gives deletes, positions and bookmarks in
// O(log n); to the frame this is still a plain, non-ADO dataset.
struct TMemDataSet::Rows {
    // The definitions are kept beside the table because storage types are coarser: ftTime and
    // ftDateTime both become DateTime. doOpen publishes these originals.
    std::vector<TFieldDef> defs;
    // Null until setFields has run; appendRow and doOpen check for that.
    RecordsetPtr table;
};

namespace {

RsType storageTypeOf(TFieldType type) {
    switch (type) {
        case ftSmallint:
            return RsType::SmallInt;
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            return RsType::Integer;
        case ftLargeint:
            return RsType::BigInt;
        case ftFloat:
        case ftCurrency:
            return RsType::Double;
        case ftBCD:
        case ftFMTBcd:
            return RsType::Numeric;
        case ftDate:
            return RsType::Date;
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            return RsType::DateTime;
        case ftBoolean:
            return RsType::Boolean;
        // Types not listed above are stored as text.
        default:
            return RsType::Text;
    }
}

}  // namespace

TMemDataSet::TMemDataSet() : m_rows(std::make_unique<Rows>()) {}

TMemDataSet::~TMemDataSet() = default;

void TMemDataSet::setFields(std::vector<TFieldDef> defs) {
    if (Active())
        throw EDatabaseError(formatText(
            shown::translate("DataSet", "数据集 \"%1\" 已打开，不能再定义字段"), {displayName()}));
    std::vector<RsField> fields;
    for (const TFieldDef &def : defs) {
        RsField f;
        f.name = def.Name;
        f.type = storageTypeOf(def.DataType);
        f.precision = def.Precision;
        f.numericScale = def.DataType == ftBCD ? def.Size : 0;
        f.hidden = def.Hidden;
        fields.push_back(std::move(f));
    }
    // Moved only after the loop, which still reads the definitions.
    m_rows->defs = std::move(defs);
    // A second call starts a new table, so rows appended to the previous one are no longer part of
    // this dataset.
    m_rows->table = Recordset::create(std::move(fields));
}

void TMemDataSet::appendRow(std::vector<Variant> values) {
    if (!m_rows->table)
        throw EDatabaseError(
            formatText(shown::translate("DataSet", "数据集 \"%1\" 尚未定义字段"), {displayName()}));
    // Must be read before the append, which makes the count non-zero.
    const bool wasEmpty = Active() && doRecordCount() == 0;
    m_rows->table->appendRow(std::move(values));
    if (!Active())
        return;
    // An open dataset without rows has no current record, so its first row is made current.
    if (wasEmpty) {
        m_rows->table->MoveFirst();
        setCursorFlags(true, false);
    }
    dataChanged();
}

Variant TMemDataSet::fieldValue(int index) const {
    checkActive();
    return m_rows->table->value(index);
}

void TMemDataSet::doOpen() {
    if (!m_rows->table)
        throw EDatabaseError(formatText(
            shown::translate("DataSet", "数据集 \"%1\" 尚未定义字段，无法打开"), {displayName()}));
    setFieldDefs(m_rows->defs);
}

// Nothing is released: table and rows stay, and reopening shows them again.
void TMemDataSet::doClose() {}

std::int64_t TMemDataSet::doRecordCount() const {
    // Uses the table unchecked, as the methods below do; doOpen has refused to open without one,
    // and appendRow checks before calling.
    return m_rows->table->RecordCount();
}

std::int64_t TMemDataSet::doPosition() const {
    return m_rows->table->AbsolutePosition();
}

void TMemDataSet::doSetPosition(std::int64_t position) {
    // Position 0 stands for the place after the last row, reached by stepping once beyond it.
    if (position == 0) {
        m_rows->table->MoveLast();
        m_rows->table->MoveNext();
        return;
    }
    m_rows->table->setAbsolutePosition(position);
}

void TMemDataSet::doDelete() {
    m_rows->table->Delete();
}

std::int64_t TMemDataSet::doBookmark() const {
    // A bookmark is the row's id, not its position, since positions shift when earlier rows are
    // deleted.
    return m_rows->table->rowId();
}

bool TMemDataSet::doSetBookmark(std::int64_t bookmark) {
    return m_rows->table->moveToRowId(bookmark);
}

Variant TMemDataSet::doValueAt(std::int64_t position, int field) const {
    return m_rows->table->valueAt(position, field);
}
