/*
 * This builds the sample data as either dataset kind behind the common base class, already open
 * and on its first record. The ADO kind works directly on the sample recordset, while the
 * in-memory kind is filled from its fields and rows.
 */
#pragma once

#include <memory>
#include <string>

#include "RecordsetFixture.h"
#include "platform/data/ADODataSet.h"

// Both dataset kinds over the same six sample rows, so every cursor rule is checked on the
// ADO path and on the non-ADO path.
enum class DataSetKind { Ado, Mem };

inline std::string kindName(DataSetKind kind) {
    return kind == DataSetKind::Ado ? "Ado" : "Mem";
}

inline std::unique_ptr<TDataSet> sampleDataSet(DataSetKind kind) {
    const RecordsetPtr rs = sampleRecordset();
    if (kind == DataSetKind::Ado) {
        auto ds = std::make_unique<TADODataSet>();
        ds->setName("dsSample");
        ds->setRecordset(rs);
        return ds;
    }
    auto ds = std::make_unique<TMemDataSet>();
    ds->setName("dsSample");
    std::vector<TFieldDef> defs;
    for (int i = 0; i < rs->fieldCount(); ++i) {
        const RsField &f = rs->field(i);
        defs.push_back({f.name, fieldTypeOf(f.type), f.precision,
                        f.type == RsType::Numeric ? f.numericScale : 0, f.hidden});
    }
    // The order matters: fields describe the rows that follow, and setFields throws once the
    // dataset is open.
    ds->setFields(defs);
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        std::vector<Variant> row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row.push_back(rs->value(i));
        ds->appendRow(std::move(row));
    }
    ds->Open();
    return ds;
}

// Field 0 is l_ztbh, numbered 1 to 6 in the samples.
inline int key(const TDataSet &ds) {
    return static_cast<int>(ds.Fields(0).AsInteger());
}
