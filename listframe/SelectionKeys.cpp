/*
 * Lets the keyboard change the multiple selection as the mouse does: Space toggles the current
 * record, Ctrl+A selects all, and Shift with a navigation key moves the cursor and selects from
 * the anchor to it. SelectionKey returns true when it has dealt with the key and false to leave it
 * to the caller.
 */
#include <algorithm>

#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/widgets/DBGridEh.h"

namespace {

bool isNavigationKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool TBaseListFrame::SelectionKey(int key, TShiftState shift) {
    TDataSet *dataSet = m_dsData->DataSet();
    if (!MultiSelect() || !dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return false;
    const auto recNo = static_cast<std::int32_t>(dataSet->RecNo());
    if (key == Qt::Key_Space && shift.Empty()) {
        // As a click on the record's check box.
        m_rangeAnchor = recNo;
        m_anchorFollowsCursor = false;
        const Variant nodeID = GetNodeID();
        if (canSelect(nodeID)) {
            toggleSelected(nodeID);
            selectionChanged();
        }
        return true;
    }
    if (key == Qt::Key_A && shift == TShiftState{ssCtrl}) {
        m_rangeAnchor = -1;
        selectAll();
        selectionChanged();
        return true;
    }
    if (!isNavigationKey(key))
        return false;
    if (!shift.Contains(ssShift)) {
        // The grid moves the cursor; a later Shift+key extends from where it then stands.
        m_anchorFollowsCursor = true;
        return false;
    }
    // The start is taken before the cursor moves: Shift+Down twice from record 5 selects 5 to 6,
    // then 5 to 7.
    if (m_rangeAnchor < 0 || m_anchorFollowsCursor)
        m_rangeAnchor = recNo;
    m_anchorFollowsCursor = false;
    // At least 1, or a page key could leave the cursor where it is.
    const int page = std::max(m_grid->PageRowCount(), 1);
    switch (key) {
        case Qt::Key_Up:
            dataSet->Prior();
            break;
        case Qt::Key_Down:
            dataSet->Next();
            break;
        case Qt::Key_PageUp:
            dataSet->MoveBy(-page);
            break;
        case Qt::Key_PageDown:
            dataSet->MoveBy(page);
            break;
        case Qt::Key_Home:
            dataSet->First();
            break;
        // Just End gets here; a key added to isNavigationKey needs its own case, or it would jump
        // to the last record.
        default:
            dataSet->Last();
            break;
    }
    // As a Shift+click on the record the cursor reached.
    const std::int64_t reached = dataSet->RecNo();
    // Emptied first, so the range can shrink again when the cursor turns back.
    m_selectedNodes->Clear();
    selectRange(std::min<std::int64_t>(reached, m_rangeAnchor),
                std::max<std::int64_t>(reached, m_rangeAnchor));
    selectionChanged();
    return true;
}
