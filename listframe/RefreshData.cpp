#include <optional>

#include "listframe/BaseListFrame.h"
#include "listframe/ScreenCursorGuard.h"
#include "platform/data/ADODataSet.h"

namespace {

// Disables a dataset's controls for a scope and enables them again on every path, unless the
// dataset was destroyed meanwhile (an owner's refresh may replace and free it): a private data
// source follows the dataset and forgets it when it goes.
class ControlsDisabledWhileAlive {
public:
    explicit ControlsDisabledWhileAlive(TDataSet *dataSet) {
        m_watch.setDataSet(dataSet);
        dataSet->DisableControls();
    }
    ~ControlsDisabledWhileAlive() {
        if (TDataSet *dataSet = m_watch.DataSet()) {
            m_watch.setDataSet(nullptr);
            dataSet->EnableControls();
        }
    }
    ControlsDisabledWhileAlive(const ControlsDisabledWhileAlive &) = delete;
    ControlsDisabledWhileAlive &operator=(const ControlsDisabledWhileAlive &) = delete;

private:
    TDataSource m_watch;
};

}  // namespace

void TBaseListFrame::RefreshData() {
    RefreshData(Variant::null());
}

void TBaseListFrame::RefreshData(const Variant &nodeID) {
    if (!m_onRefresh.assigned())
        return;
    // Told once everything below is done, the selection synchronised and the grid repainted.
    struct Counts {
        TBaseListFrame *frame;
        ~Counts() {
            try {
                frame->countsChanged();
            } catch (...) {
                // A status text; the next change tells it again.
            }
        }
    } counts{this};
    m_filtered = false;
    const Variant top = topNodeID();
    reloadKeepingCurrent(nodeID);
    // After the controls are back: a dataset opened anew scrolls its grid to the first row then.
    restoreTop(top);
}

void TBaseListFrame::reloadKeepingCurrent(const Variant &nodeID) {
    TDataSet *dataSet = m_dsData->DataSet();
    std::optional<ControlsDisabledWhileAlive> controls;
    if (dataSet && dataSet->Active())
        controls.emplace(dataSet);
    const TScreenCursorGuard cursor;

    std::int64_t restoreRecNo = -1;
    Variant target = nodeID;
    if (target.isNullOrEmpty()) {
        target = GetNodeID();
    } else if (dataSet && dataSet->Active()) {
        restoreRecNo = dataSet->RecNo();
    }

    auto *ado = dynamic_cast<TADODataSet *>(dataSet);
    if (m_sortEnabled && ado) {
        const std::string sort = ado->Sort();
        m_onRefresh(dataSet);
        auto *reloaded = dynamic_cast<TADODataSet *>(dataSet);
        // A dataset left without a recordset has no order to keep.
        if (!sort.empty() && reloaded && reloaded->Recordset())
            reloaded->setSort(sort);
    } else {
        m_onRefresh(dataSet);
    }

    if (m_dsData->DataSet() != dataSet)
        m_dsData->setDataSet(dataSet);
    applySavedSort();
    const bool open = dataSet && dataSet->Active();
    if (open)
        m_keysFromRecordset = CheckKeysFromRecordset(dataSet);
    SyncSelectedNodes();
    if (!open)
        return;
    if (m_lookField.empty()) {
        if (dataSet->FieldCount() > 0)
            setLookField(dataSet->Fields(0).FieldName());
        return;
    }
    if (target.isNullOrEmpty() || dataSet->IsEmpty())
        return;
    if (dataSet->Locate(m_lookField, target, {.caseInsensitive = true}))
        return;
    if (restoreRecNo > 0) {
        if (dataSet->RecordCount() < restoreRecNo)
            restoreRecNo = dataSet->RecordCount();
        if (dataSet->Active() && restoreRecNo > 0)
            dataSet->setRecNo(restoreRecNo);
    }
}
