/*
 * Works out the node ID that identifies a record: the look field's value, or an array of values
 * when there are several key fields. It is read through the dataset's fields, or from a clone of
 * the ADO recordset placed on the same record when CheckKeysFromRecordset found that the key needs
 * it.
 */
#include "hostapi/keloLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/core/LookField.h"
#include "platform/data/ADODataSet.h"

// When assignLookField returns nothing, both members stay; when it returns no key fields, the old
// ones stay.
void TBaseListFrame::setLookField(std::string_view value) {
    std::optional<LookFieldAssignment> assigned = assignLookField(m_lookField, value);
    if (!assigned)
        return;
    m_lookField = std::move(assigned->text);
    if (assigned->keyFields)
        m_keyFields = std::move(*assigned->keyFields);
}

Variant TBaseListFrame::ReadNodeID(TDataSet *dataSet, const Recordset *recordset) const {
    auto valueOf = [&](const std::string &name) -> Variant {
        if (recordset)
            return ReadFieldValue(*recordset, name);
        return dataSet->FieldByName(name).Value();
    };
    if (!recordset && !dataSet)
        return Variant::null();
    if (m_keyFields.size() == 1)
        return valueOf(m_lookField);
    std::vector<Variant> values;
    values.reserve(m_keyFields.size());
    for (const std::string &name : m_keyFields)
        values.push_back(valueOf(name));
    return Variant::array(std::move(values));
}

// Null stands for no current record or no look field. With keyClone in use each call makes a new
// clone, whose cursor moves in place of the dataset's.
Variant TBaseListFrame::GetNodeID() const {
    TDataSet *dataSet = m_dsData->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty() || m_lookField.empty())
        return Variant::null();
    if (const RecordsetPtr clone = keyClone()) {
        clone->setAbsolutePosition(dataSet->RecNo());
        return ReadNodeID(nullptr, clone.get());
    }
    return ReadNodeID(dataSet, nullptr);
}

RecordsetPtr TBaseListFrame::keyClone() const {
    auto *ado = dynamic_cast<TADODataSet *>(m_dsData->DataSet());
    if (!m_keysFromRecordset || !ado || !ado->Recordset())
        return nullptr;
    const Recordset &source = *ado->Recordset();
    RecordsetPtr clone = source.Clone(LockType::ReadOnly);
    // Filtered like the dataset, since record 3 of the filtered rows may be row 7 of them all.
    clone->setFilter(source.filter());
    // The record number counts in the dataset's sort order; without the same sort the clone's
    // position would name another record.
    clone->setSort(source.sort());
    return clone;
}

bool TBaseListFrame::CheckKeysFromRecordset(TDataSet *dataSet) const {
    auto *ado = dynamic_cast<TADODataSet *>(dataSet);
    if (!ado || !ado->Recordset())
        return false;
    const Recordset &recordset = *ado->Recordset();
    auto wideBcd = [&](const TFieldDef &def) {
        return def.DataType == ftBCD &&
               recordset.field(recordset.fieldIndexOrThrow(def.Name)).numericScale > 4;
    };
    // The first field is judged because reloadKeepingCurrent makes the first field the look field
    // when none is set.
    if (m_lookField.empty()) {
        const std::vector<TFieldDef> &defs = dataSet->FieldDefs();
        return !defs.empty() && wideBcd(defs.front());
    }
    for (const std::string &name : m_keyFields) {
        // Every definition has its field, hidden columns included; an unknown name raises the
        // dataset's field-not-found error.
        const TFieldDef &def = dataSet->FieldByName(name).Def();
        // One such field sends the whole key to the recordset. A BCD field is judged by scale
        // alone, hidden or not: scale 4 stays with the dataset, 5 does not.
        if (def.DataType == ftBCD ? wideBcd(def) : def.Hidden)
            return true;
    }
    return false;
}
