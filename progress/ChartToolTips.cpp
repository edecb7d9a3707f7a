/*
 * Answers tooltip events for a chart's plot area and its legend. The constructor hooks an event
 * filter onto both; the filter finds the bar or entry under the pointer, asks the matching
 * callback for its text and shows that. The object is a child of the chart and is deleted with it.
 */
#include "progress/ChartToolTips.h"

#include <QChartView>
#include <QHelpEvent>
#include <QToolTip>

#include "platform/chart/Chart.h"

TChartToolTips::TChartToolTips(TChart *chart, BarText barText, EntryText entryText)
    : QObject(chart),
      m_chart(chart),
      m_plotViewport(nullptr),
      m_barText(std::move(barText)),
      m_entryText(std::move(entryText)) {
    // Qt delivers a scroll area's mouse and help events to its viewport, so the filter goes there
    // and not on the view. With no view found the pointer stays null and matches no watched
    // object.
    if (auto *view = chart->findChild<QChartView *>()) {
        m_plotViewport = view->viewport();
        m_plotViewport->installEventFilter(this);
    }
    chart->Legend()->installEventFilter(this);
}

bool TChartToolTips::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    QString text;
    if (watched == m_plotViewport && m_barText) {
        // PointRect is compared in the chart's coordinates, while the event's position is relative
        // to the viewport.
        const QPoint at = m_plotViewport->mapTo(m_chart, help->pos());
        // A chart has a handful of bars; asking each for its rectangle is cheap enough for an
        // event that comes once per hover.
        for (int s = 0; s < m_chart->SeriesCount() && text.isEmpty(); ++s) {
            for (int i = 0; i < m_chart->Series(s)->Count(); ++i) {
                if (m_chart->PointRect(s, i).contains(at)) {
                    // An empty text ends the search in this series only; the outer loop then tries
                    // the next one.
                    text = m_barText(s, i);
                    break;
                }
            }
        }
    } else if (watched == m_chart->Legend() && m_entryText) {
        TChartLegend *legend = m_chart->Legend();
        for (int i = 0; i < legend->EntryCount(); ++i) {
            if (legend->EntryRect(i).contains(help->pos())) {
                text = m_entryText(i);
                break;
            }
        }
    } else {
        return QObject::eventFilter(watched, event);
    }
    // Hiding clears a tip left over from a neighbouring bar.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, static_cast<QWidget *>(watched));
    return true;
}

QString shareOfAccountSets(double count, double total) {
    // Written as a negation so that NaN is caught as well as zero and negative totals.
    if (!(total > 0))
        return QStringLiteral("占全部账套 —");
    // A count of 1 in a total of 8 gives 12.5.
    return QStringLiteral("占全部账套 %1%").arg(100.0 * count / total, 0, 'f', 1);
}
