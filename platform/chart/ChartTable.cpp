/*
 * Rebuilds the whole table on each showSeries call: it is sized for the longest series, then
 * filled column by column, with row headers taken along the way.
 */
#include "platform/chart/ChartTable.h"

#include <QHeaderView>
#include <QLocale>
#include <algorithm>

#include "platform/chart/BarSeries.h"

TChartSeriesTable::TChartSeriesTable(QWidget *parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("SeriesTable"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void TChartSeriesTable::showSeries(const std::vector<TBarSeries *> &series) {
    int rows = 0;
    for (const TBarSeries *s : series)
        rows = std::max(rows, s->Count());
    // Also removes the old headers; otherwise the header check below would keep row labels from
    // the previous series.
    clear();
    setRowCount(rows);
    setColumnCount(static_cast<int>(series.size()));
    const QLocale locale;
    for (int c = 0; c < columnCount(); ++c) {
        const TBarSeries *s = series[static_cast<std::size_t>(c)];
        setHorizontalHeaderItem(
            c, new QTableWidgetItem(s->Title().isEmpty() ? tr("数值") : s->Title()));
        // A shorter series leaves its remaining cells empty.
        for (int r = 0; r < s->Count(); ++r) {
            const TChartPoint &point = s->Point(r);
            // The first series that has point r names the row, the same choice BuildQtChartsPlot
            // makes for the categories.
            if (!verticalHeaderItem(r))
                setVerticalHeaderItem(r, new QTableWidgetItem(point.label));
            auto *item = new QTableWidgetItem(locale.toString(point.value));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item.
            setItem(r, c, item);
        }
    }
}
