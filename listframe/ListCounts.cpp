/*
 * Counts the records and the selected keys on request and announces when either may have changed.
 * Dataset changes arrive through CountsLink, selection changes through selectionChanged, and both
 * end in OnCountsChanged, whose handler can then ask for CountsText. No count is stored, so none
 * can go stale.
 */
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/CountsLink.h"
#include "platform/widgets/DBGridEh.h"

void TBaseListFrame::createCountsLink() {
    m_countsLink = std::make_unique<CountsLink>(this);
    m_dsData->addLink(m_countsLink.get());
}

std::int64_t TBaseListFrame::RecordCount() const {
    const TDataSet *dataSet = m_dsData->DataSet();
    return dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}

int TBaseListFrame::SelectedCount() const {
    return m_selectedNodes ? m_selectedNodes->Count() : 0;
}

QString TBaseListFrame::CountsText() const {
    QString text = QStringLiteral("共 %1 条 · 已选 %2 条").arg(RecordCount()).arg(SelectedCount());
    if (m_filtered)
        text += QStringLiteral(" · 已筛选");
    return text;
}

void TBaseListFrame::countsChanged() {
    OnCountsChanged(this);
}

void TBaseListFrame::selectionChanged() {
    m_grid->Invalidate();
    countsChanged();
}
