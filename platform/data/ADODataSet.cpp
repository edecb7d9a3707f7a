/*
 * Lets a recordset be used as a dataset: the do methods pass the base class's requests on to
 * m_recordset. setRecordset is the way in; it closes the dataset, takes the new recordset and
 * opens it, and doOpen then describes its fields. Closing releases the recordset, so the do
 * methods that use it unchecked depend on the dataset being open. Sorting and filtering act on the
 * recordset first and then bring the dataset's cursor flags into line with it.
 */
#include "platform/data/ADODataSet.h"

#include "platform/data/Exceptions.h"
#include "platform/data/ShownText.h"

TFieldType fieldTypeOf(RsType type) {
    // There is no default case, so compilers that warn about switches point out an RsType added
    // without a mapping.
    switch (type) {
        case RsType::SmallInt:
            return ftSmallint;
        case RsType::Integer:
            return ftInteger;
        case RsType::BigInt:
            return ftLargeint;
        case RsType::Double:
            return ftFloat;
        case RsType::Numeric:
            return ftBCD;
        case RsType::Text:
            return ftWideString;
        case RsType::Date:
            return ftDate;
        case RsType::DateTime:
            return ftDateTime;
        case RsType::Boolean:
            return ftBoolean;
    }
    return ftUnknown;
}

TADODataSet::TADODataSet() = default;

TADODataSet::~TADODataSet() = default;

void TADODataSet::setRecordset(RecordsetPtr recordset) {
    // Closing has to come before the assignment, because doClose resets m_recordset and would drop
    // the new recordset. A null recordset leaves the dataset closed.
    Close();
    m_recordset = std::move(recordset);
    if (m_recordset)
        Open();
}

std::string TADODataSet::Sort() const {
    return m_recordset ? m_recordset->sort() : std::string();
}

void TADODataSet::setSort(std::string_view sort) {
    if (!m_recordset)
        throw EDatabaseError(formatText(
            shown::translate("DataSet", "数据集 \"%1\" 没有记录集，无法排序"), {displayName()}));
    m_recordset->setSort(sort);  // keeps the current row
    // While the dataset is not active only the recordset's order changes; there is no cursor to
    // adjust and nothing to announce.
    if (!Active())
        return;
    const std::int64_t count = m_recordset->RecordCount();
    if (count == 0) {
        // With no rows both flags are set.
        setCursorFlags(true, true);
    } else if (m_recordset->AbsolutePosition() <= 0) {
        // There are rows but no current one, so the cursor goes to the first row and only the
        // first flag is set.
        m_recordset->MoveFirst();
        setCursorFlags(true, false);
    } else {
        // The current row was kept, so neither flag is set, even if the new order puts that row
        // first or last.
        setCursorFlags(false, false);
    }
    dataChanged();
}

std::string TADODataSet::Filter() const {
    return m_recordset ? m_recordset->filter() : std::string();
}

void TADODataSet::setFilter(std::string_view criteria) {
    if (!m_recordset)
        throw EDatabaseError(formatText(
            shown::translate("DataSet", "数据集 \"%1\" 没有记录集，无法筛选"), {displayName()}));
    m_recordset->setFilter(criteria);  // moves to the first row
    if (!Active())
        return;
    // The second flag is set only when no row passes the filter; both flags then match the empty
    // case in setSort.
    setCursorFlags(true, m_recordset->RecordCount() == 0);
    dataChanged();
}

Variant TADODataSet::fieldValue(int index) const {
    // Has to come before the read, since a closed dataset has no recordset to follow.
    checkActive();
    return m_recordset->value(index);
}

void TADODataSet::doOpen() {
    // This is also the result of opening again after a close, because the close let the recordset
    // go; setRecordset has to supply one first.
    if (!m_recordset)
        throw EDatabaseError(formatText(
            shown::translate("DataSet", "数据集 \"%1\" 没有记录集，无法打开"), {displayName()}));
    std::vector<TFieldDef> defs;
    defs.reserve(static_cast<std::size_t>(m_recordset->fieldCount()));
    for (int i = 0; i < m_recordset->fieldCount(); ++i) {
        const RsField &f = m_recordset->field(i);
        TFieldDef def;
        def.Name = f.name;
        def.DataType = fieldTypeOf(f.type);
        def.Precision = f.precision;
        // Size carries the number of decimals of a Numeric field and is 0 for other types, text
        // included.
        def.Size = f.type == RsType::Numeric ? f.numericScale : 0;
        def.Hidden = f.hidden;
        defs.push_back(std::move(def));
    }
    setFieldDefs(std::move(defs));
}

// Closing lets the recordset go, as closing an ADO dataset releases its recordset.
void TADODataSet::doClose() {
    m_recordset.reset();
}

std::int64_t TADODataSet::doRecordCount() const {
    return m_recordset->RecordCount();
}

std::int64_t TADODataSet::doPosition() const {
    return m_recordset->AbsolutePosition();
}

void TADODataSet::doSetPosition(std::int64_t position) {
    // Position 0 stands for the place after the last row, which is reached by stepping once beyond
    // it. Other positions are passed on unchanged.
    if (position == 0) {
        m_recordset->MoveLast();
        m_recordset->MoveNext();
        return;
    }
    m_recordset->setAbsolutePosition(position);
}

void TADODataSet::doDelete() {
    m_recordset->Delete();
}

std::int64_t TADODataSet::doBookmark() const {
    // A bookmark is the row's id and not its position, so it does not depend on where the sort
    // order puts the row.
    return m_recordset->rowId();
}

bool TADODataSet::doSetBookmark(std::int64_t bookmark) {
    // The result tells the caller whether the recordset could move to that row.
    return m_recordset->moveToRowId(bookmark);
}

Variant TADODataSet::doValueAt(std::int64_t position, int field) const {
    // Reads by position without moving the cursor here, so the dataset's flags need no update.
    return m_recordset->valueAt(position, field);
}

std::vector<std::int64_t> TADODataSet::doPositionsWhere(const std::vector<int> &fields,
                                                        const TCellMatch &matches,
                                                        bool firstOnly) const {
    return m_recordset->positionsWhere(fields, matches, firstOnly);
}
