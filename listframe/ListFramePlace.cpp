/*
 * Keeps the user's place in the list: the current record and the record in the grid's top row.
 * Both are held as keys, since record numbers may change on a reload. Save the place before the
 * rows are replaced and restore it once they are there.
 */
#include "listframe/BaseListFrame.h"
#include "platform/widgets/DBGridEh.h"

Variant TBaseListFrame::topNodeID() const {
    TDataSet *dataSet = m_dsData->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty() || m_lookField.empty())
        return Variant::null();
    const std::int64_t top = m_grid->TopRecNo();
    const std::int64_t current = dataSet->RecNo();
    if (top == current)
        return GetNodeID();
    if (top < 1 || top > dataSet->RecordCount())
        return Variant::null();
    // Read on the top record with the controls still: the grid does not scroll meanwhile.
    const TDisableControlsGuard controls(dataSet);
    dataSet->setRecNo(top);
    Variant key = GetNodeID();
    // Back to the user's record while the controls are still disabled.
    dataSet->setRecNo(current);
    return key;
}

void TBaseListFrame::restoreTop(const Variant &top) {
    TDataSet *dataSet = m_dsData->DataSet();
    if (top.isNullOrEmpty() || !dataSet || !dataSet->Active() || dataSet->IsEmpty() ||
        m_lookField.empty())
        return;
    const std::int64_t current = dataSet->RecNo();
    std::int64_t position = 0;
    {
        const TDisableControlsGuard controls(dataSet);
        // Locate moves the cursor, so the position found is noted and the former record restored.
        if (dataSet->Locate(m_lookField, top, {.caseInsensitive = true}))
            position = dataSet->RecNo();
        if (dataSet->RecNo() != current)
            dataSet->setRecNo(current);
    }
    // Zero means the key was not found, and the grid keeps its scroll position.
    if (position > 0)
        m_grid->setTopRecNo(position);
}

TBaseListFrame::TListPlace TBaseListFrame::SavePlace() const {
    return {GetNodeID(), topNodeID()};
}

void TBaseListFrame::RestorePlace(const TListPlace &place) {
    TDataSet *dataSet = m_dsData->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty() || m_lookField.empty())
        return;
    // The current record goes first, because restoreTop returns to whichever record it finds
    // current.
    if (!place.current.isNullOrEmpty())
        dataSet->Locate(m_lookField, place.current, {.caseInsensitive = true});
    restoreTop(place.top);
}
