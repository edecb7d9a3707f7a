#pragma once

#include "platform/data/DataSet.h"
#include "platform/data/Recordset.h"

// A dataset over an ADO recordset. Its Sort and Filter texts are the recordset's; its record
// numbers are the recordset's AbsolutePosition. Recordset field types map to dataset types:
// i2 ftSmallint, i4 ftInteger, i8 ftLargeint, r8 ftFloat, number ftBCD (Size = NumericScale),
// string ftWideString, date ftDate, dateTime ftDateTime, boolean ftBoolean.
class QV_CORE_EXPORT TADODataSet : public TDataSet {
public:
    TADODataSet();
    ~TADODataSet() override;

    // Binding a recordset opens the dataset on it (the VCL's Recordset := ...; Open); a null
    // recordset closes it. The dataset shares the recordset's rows and cursor. Closing the
    // dataset releases the recordset, as closing an ADO dataset does.
    void setRecordset(RecordsetPtr recordset);
    const RecordsetPtr &Recordset() const { return m_recordset; }

    std::string Sort() const;
    void setSort(std::string_view sort);  // errors as Recordset::setSort
    std::string Filter() const;
    void setFilter(std::string_view criteria);

    Variant fieldValue(int index) const override;

protected:
    void doOpen() override;
    void doClose() override;
    std::int64_t doRecordCount() const override;
    std::int64_t doPosition() const override;
    void doSetPosition(std::int64_t position) override;
    void doDelete() override;
    std::int64_t doBookmark() const override;
    bool doSetBookmark(std::int64_t bookmark) override;
    Variant doValueAt(std::int64_t position, int field) const override;
    std::vector<std::int64_t> doPositionsWhere(const std::vector<int> &fields,
                                               const TCellMatch &matches,
                                               bool firstOnly) const override;

private:
    RecordsetPtr m_recordset;
};

// The non-ADO kind: an in-memory table of rows, so the non-ADO paths of the frame run.
class QV_CORE_EXPORT TMemDataSet : public TDataSet {
public:
    TMemDataSet();
    ~TMemDataSet() override;

    // Defines the fields (the dataset must be closed) and appends rows; Open shows them.
    void setFields(std::vector<TFieldDef> defs);
    void appendRow(std::vector<Variant> values);

    Variant fieldValue(int index) const override;

protected:
    void doOpen() override;
    void doClose() override;
    std::int64_t doRecordCount() const override;
    std::int64_t doPosition() const override;
    void doSetPosition(std::int64_t position) override;
    void doDelete() override;
    std::int64_t doBookmark() const override;
    bool doSetBookmark(std::int64_t bookmark) override;
    Variant doValueAt(std::int64_t position, int field) const override;

private:
    struct Rows;
    std::unique_ptr<Rows> m_rows;
};

QV_CORE_EXPORT TFieldType fieldTypeOf(RsType type);
