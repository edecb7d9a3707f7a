/*
 * Keeps a list frame's multiple selection as a list of node IDs, shown in a check box column and
 * changed by mouse. Switching the mode on makes the list, the column and the grid handlers
 * together. Clicks toggle, replace or extend the selection, and a range starts at m_rangeAnchor, a
 * record number that is negative while there is no start. Ranges and select-all read their keys
 * from a clone of an ADO recordset, or else walk the dataset itself.
 */
#include <algorithm>

#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/data/ADODataSet.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// Puts a non-ADO dataset back on its record and lets its controls follow it again, also when
// a walk over it fails half-way. The bookmark goes first, so the grid repaints once, on the
// record it showed.
class WalkScope {
public:
    explicit WalkScope(TDataSet &dataSet) : m_dataSet(dataSet), m_bookmark(dataSet.Bookmark()) {
        m_dataSet.DisableControls();
    }
    ~WalkScope() {
        try {
            if (m_dataSet.BookmarkValid(m_bookmark))
                m_dataSet.setBookmark(m_bookmark);
        } catch (...) {
            // The walk's own error, if any, is the one the caller sees.
        }
        // Outside the try, so the controls come back even when the record cannot be restored.
        m_dataSet.EnableControls();
    }
    WalkScope(const WalkScope &) = delete;
    WalkScope &operator=(const WalkScope &) = delete;

private:
    TDataSet &m_dataSet;
    std::int64_t m_bookmark;
};

// The node ID of a recordset's current row, as ReadNodeID reads it, with the key fields looked
// up once for a whole walk instead of by name on every row.
class RecordsetKeyReader {
public:
    // The field indexes belong to the recordset given here, so read() must get this one or one
    // with the same field layout.
    RecordsetKeyReader(const Recordset &recordset, const std::string &lookField,
                       const std::vector<std::string> &keyFields)
        : m_single(keyFields.size() == 1) {
        if (m_single) {
            m_fields.push_back(recordset.fieldIndexOrThrow(lookField));
            return;
        }
        for (const std::string &name : keyFields)
            m_fields.push_back(recordset.fieldIndexOrThrow(name));
    }
    // Gives the bare value for one key field and an array in key order for several. The shape has
    // to match ReadNodeID, because entries added here are later searched for with IDs from
    // GetNodeID.
    Variant read(const Recordset &recordset) const {
        if (m_single)
            return recordset.value(m_fields.front());
        std::vector<Variant> values;
        values.reserve(m_fields.size());
        for (const int field : m_fields)
            values.push_back(recordset.value(field));
        return Variant::array(std::move(values));
    }

private:
    bool m_single;
    std::vector<int> m_fields;
};

}  // namespace

void TBaseListFrame::setMultiSelect(bool on) {
    // A repeated call must stop here, or the frozen column count would go up twice for one column.
    if (on == MultiSelect())
        return;
    m_rangeAnchor = -1;
    if (on) {
        m_selectedNodes = std::make_unique<TVariantList>();
        const TColumnEh *serial = FindColumn(kSerialNoField, false);
        const int position = serial ? serial->Index() + 1 : 0;
        TColumnEh *column = FindColumn(kSelectField, true);
        ApplyColumnSpec(column,
                        "Width=30;Title=选择;Checkbox=true;Index=" + std::to_string(position));
        column->OnGetCellParams = {this, &TBaseListFrame::SelectColumnGetCellParams};
        m_grid->OnTitleClick = {this, &TBaseListFrame::DBGridEh1TitleClick};
        m_grid->OnMouseDown = {this, &TBaseListFrame::DBGridEh1MouseDown};
        m_grid->setFrozenCols(m_grid->FrozenCols() + 1);
        const Variant current = GetNodeID();
        // The current record starts out selected without canSelect being asked.
        if (!current.isNull())
            m_selectedNodes->Add(current);
        selectionChanged();
        return;
    }
    m_selectedNodes.reset();
    // A host may have put its own handlers there meanwhile; those stay.
    if (m_grid->OnTitleClick.belongsTo(this))
        m_grid->OnTitleClick.clear();
    if (m_grid->OnMouseDown.belongsTo(this))
        m_grid->OnMouseDown.clear();
    if (TColumnEh *column = FindColumn(kSelectField, false))
        m_grid->Columns().Remove(column);
    if (m_grid->FrozenCols() > 0)
        m_grid->setFrozenCols(m_grid->FrozenCols() - 1);
    countsChanged();
}

void TBaseListFrame::SelectColumnGetCellParams(TColumnEh * /*sender*/, bool /*editMode*/,
                                               TColCellParamsEh &params) {
    if (!MultiSelect())
        return;
    // The answer is for the dataset's current record, so it fits a row when the dataset stands on
    // that row during the call.
    params.CheckState = m_selectedNodes->IndexOf(GetNodeID()) >= 0 ? cbChecked : cbUnchecked;
}

bool TBaseListFrame::canSelect(const Variant &nodeID) const {
    bool allowed = true;
    if (m_onCanSelect.assigned())
        m_onCanSelect(nodeID, allowed);
    return allowed;
}

void TBaseListFrame::toggleSelected(const Variant &nodeID) {
    const int index = m_selectedNodes->IndexOf(nodeID);
    if (index >= 0)
        m_selectedNodes->Delete(index);
    else
        m_selectedNodes->Add(nodeID);
}

// Acts on the dataset's current record and uses the cell just to tell what was hit, so the dataset
// must already stand on the clicked row.
void TBaseListFrame::DBGridEh1MouseDown(TDBGridEh * /*sender*/, TMouseButton button,
                                        TShiftState shift, int x, int y) {
    TDataSet *dataSet = m_dsData->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty() || !MultiSelect())
        return;
    // The indicator takes grid column 0 and shifts the data columns by one: with it, cell.X 1 is
    // Columns item 0.
    const int indicator = m_grid->Options().Contains(dgIndicator) ? 1 : 0;
    const TGridCoord cell = m_grid->MouseCoord(x, y);
    if (cell.X < indicator || cell.Y <= 0)
        return;
    const TColumnEh *column = m_grid->Columns().Items(cell.X - indicator);
    if (!column)
        return;
    const auto recNo = static_cast<std::int32_t>(dataSet->RecNo());
    // Cleared so that a following Shift+key extends from the anchor, if one is set, and does not
    // start anew at the cursor.
    m_anchorFollowsCursor = false;
    const bool onSelectColumn = column->FieldName() == kSelectField;
    const bool left = button == mbLeft;

    // Ctrl+click must match exactly, so Ctrl+Shift+click goes on to the range branch. The check
    // box column takes any button and modifier and leaves the anchor where it was.
    if (onSelectColumn || (left && shift == TShiftState{ssCtrl, ssLeft})) {
        if (!onSelectColumn)
            m_rangeAnchor = recNo;
        const Variant key = GetNodeID();
        if (!canSelect(key))
            return;
        toggleSelected(key);
        selectionChanged();
    } else if (left && shift.Contains(ssShift)) {
        if (m_rangeAnchor < 0) {
            m_rangeAnchor = recNo;
            return;
        }
        m_selectedNodes->Clear();
        // The anchor may lie below the click: anchor 8 and a click on 3 give 3 to 8. It stays put,
        // so the next Shift+click spans from 8 again.
        selectRange(std::min<std::int64_t>(recNo, m_rangeAnchor),
                    std::max<std::int64_t>(recNo, m_rangeAnchor));
        selectionChanged();
    } else if (left) {
        m_rangeAnchor = recNo;
        const Variant key = GetNodeID();
        if (!canSelect(key))
            return;
        if (m_multiSelectEx) {
            toggleSelected(key);
        } else {
            m_selectedNodes->Clear();
            m_selectedNodes->Add(key);
        }
        selectionChanged();
    } else {
        m_rangeAnchor = -1;
    }
}

// Adds the records numbered lo to hi, both included, that canSelect allows. It neither clears the
// list nor reports the change; callers do both.
void TBaseListFrame::selectRange(std::int64_t lo, std::int64_t hi) {
    TDataSet *dataSet = m_dsData->DataSet();
    auto *ado = dynamic_cast<TADODataSet *>(dataSet);
    if (ado && ado->Recordset()) {
        // A clone in the grid's order (filter and sort), so positions name the grid's rows and
        // the grid's own cursor stays where it is.
        const Recordset &source = *ado->Recordset();
        const RecordsetPtr clone = source.Clone(LockType::ReadOnly);
        clone->setFilter(source.filter());
        clone->setSort(source.sort());
        // Also covers an empty clone, and keeps the size below positive: lo 3 and hi 12 over 10
        // records reserve 8.
        if (lo > clone->RecordCount())
            return;
        m_selectedNodes->Reserve(static_cast<int>(std::min(hi, clone->RecordCount()) - lo + 1));
        const RecordsetKeyReader keys(*clone, m_lookField, m_keyFields);
        clone->setAbsolutePosition(lo);
        // Compared unsigned, a negative position turns into a huge number and ends the walk
        // instead of passing as smaller than hi.
        while (!clone->EOF_() && static_cast<std::uint64_t>(clone->AbsolutePosition()) <=
                                     static_cast<std::uint64_t>(hi)) {
            Variant key = keys.read(*clone);
            // The frame's dataset is not moved here, so a handler must judge by the key; in the
            // walk further down the dataset stands on the record asked about.
            if (canSelect(key))
                m_selectedNodes->Add(key);
            clone->MoveNext();
        }
        return;
    }
    if (lo > dataSet->RecordCount())
        return;
    const WalkScope scope(*dataSet);
    dataSet->setRecNo(lo);
    while (!dataSet->Eof() && dataSet->RecNo() <= hi) {
        Variant key = ReadNodeID(dataSet, nullptr);
        if (canSelect(key))
            m_selectedNodes->Add(key);
        dataSet->Next();
    }
}

// A selection of any size is cleared first: with 1 of 50 records selected, the first click empties
// the list and the second selects all that canSelect allows.
void TBaseListFrame::DBGridEh1TitleClick(TColumnEh *column) {
    if (!MultiSelect() || !column || column->FieldName() != kSelectField)
        return;
    m_rangeAnchor = -1;
    if (m_selectedNodes->Count() > 0)
        m_selectedNodes->Clear();
    else
        selectAll();
    selectionChanged();
}

// Replaces the selection and leaves reporting it to the caller. Without an active dataset the old
// selection stays.
void TBaseListFrame::selectAll() {
    TDataSet *dataSet = m_dsData->DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    m_selectedNodes->Clear();
    auto *ado = dynamic_cast<TADODataSet *>(dataSet);
    if (ado && ado->Recordset()) {
        // Every record that passes the filter; the order of the selection is the recordset's
        // own, not the grid's sort.
        const Recordset &source = *ado->Recordset();
        const RecordsetPtr clone = source.Clone(LockType::ReadOnly);
        clone->setFilter(source.filter());
        if (clone->RecordCount() <= 0)
            return;
        m_selectedNodes->Reserve(static_cast<int>(clone->RecordCount()));
        const RecordsetKeyReader keys(*clone, m_lookField, m_keyFields);
        for (clone->MoveFirst(); !clone->EOF_(); clone->MoveNext()) {
            Variant key = keys.read(*clone);
            if (canSelect(key))
                m_selectedNodes->Add(key);
        }
        return;
    }
    m_selectedNodes->Reserve(static_cast<int>(dataSet->RecordCount()));
    const WalkScope scope(*dataSet);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        Variant key = ReadNodeID(dataSet, nullptr);
        if (canSelect(key))
            m_selectedNodes->Add(key);
    }
}
