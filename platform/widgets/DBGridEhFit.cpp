#include <QFontMetrics>
#include <QStyleOptionHeader>

#include "platform/widgets/DBGridEhPrivate.h"

namespace {

// Records measured besides the visible rows: spread over the whole list, so a fit costs the
// same at a thousand records and at a million.
constexpr std::int64_t kSampledRecords = 1000;
// Text margins and lines of a data cell, as painting leaves them.
constexpr int kCellPadding = 8;
// A fitted column never grows past this: one very long text should not push the rest away.
constexpr int kMaxFittedWidth = 800;

}  // namespace

int TDBGridEh::FittedColumnWidth(int index) {
    TColumnEh *column = m_columns.Items(index);
    if (!column)
        return 0;
    QStyleOptionHeader option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.fontMetrics = QFontMetrics(TitleFont());
    option.text = column->Title().Caption();
    option.sortIndicator = column->Title().SortMarker() == smNoneEh ? QStyleOptionHeader::None
                                                                    : QStyleOptionHeader::SortUp;
    int width = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).width();

    TDataSet *dataSet = ActiveDataSet();
    if (dataSet && !dataSet->IsEmpty() && !column->Checkboxes()) {
        const QFontMetrics metrics(font());
        TColCellParamsEh params;
        auto measure = [&](std::int64_t recNo) {
            // The record made active as for painting it, and its text as painted.
            const TActiveRecordScope scope(*dataSet, recNo);
            column->FillColCellParams(params);
            column->GetColCellParams(false, params);
            width = std::max(width, metrics.horizontalAdvance(params.Text) + kCellPadding);
        };
        const std::int64_t count = dataSet->RecordCount();
        const std::int64_t visibleEnd = std::min(count, m_topRecNo + VisibleRowCount() - 1);
        for (std::int64_t recNo = m_topRecNo; recNo <= visibleEnd; ++recNo)
            measure(recNo);
        const std::int64_t step = std::max<std::int64_t>(1, count / kSampledRecords);
        for (std::int64_t recNo = 1; recNo <= count; recNo += step)
            measure(recNo);
    }
    return std::min(width, kMaxFittedWidth);
}

void TDBGridEh::FitColumnWidth(int index) {
    if (TColumnEh *column = m_columns.Items(index))
        column->setWidth(FittedColumnWidth(index));
    OnColumnsChangedByUser(this);
}
