#include "platform/chart/Chart.h"

#include <QAbstractBarSeries>
#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/chart/CategoryLabels.h"
#include "platform/chart/ChartAccessible.h"
#include "platform/chart/ChartScale.h"
#include "platform/chart/QtChartsMapping.h"

namespace {

constexpr int kMargin = 2;            // around the plot and its axes
constexpr double kLabelTop = 5;       // from the category axis down to its labels
constexpr double kLabelBottom = 4;    // under the labels
constexpr double kTurnedShare = 0.4;  // of the chart's height, at most, for turned labels
constexpr int kFlatMark = 3;          // height of the focus mark of a bar of height 0

}  // namespace

// The chart's drawing. Its labels may ask for a new label band while it lays itself out; that
// second layout is done as soon as the first is over, so that no picture shows the first.
class TPlotChart : public QChart {
protected:
    bool event(QEvent *event) override {
        const bool handled = QChart::event(event);
        if ((event->type() == QEvent::LayoutRequest ||
             event->type() == QEvent::GraphicsSceneResize) &&
            layout() && !layout()->isActivated())
            layout()->activate();
        return handled;
    }
};

// The plot. It remembers the last press, because Qt Charts reports a bar click by index only.
class TChartView : public QChartView {
public:
    TChartView(QChart *chart, TChart *owner) : QChartView(chart, owner), m_owner(owner) {
        setObjectName(QStringLiteral("Plot"));
        setFrameShape(QFrame::NoFrame);
        setRenderHint(QPainter::Antialiasing);
        // The chart takes the focus for its bars; a click on the plot gives it to the chart.
        setFocusPolicy(Qt::NoFocus);
    }

    Qt::MouseButton lastButton = Qt::NoButton;
    Qt::KeyboardModifiers lastModifiers;
    QPoint lastPos;  // viewport coordinates

protected:
    void mousePressEvent(QMouseEvent *event) override {
        lastButton = event->button();
        lastModifiers = event->modifiers();
        lastPos = event->position().toPoint();
        QChartView::mousePressEvent(event);
    }

    void drawForeground(QPainter *painter, const QRectF &rect) override {
        QChartView::drawForeground(painter, rect);
        const QRectF mark = m_owner->focusMarkInScene();
        if (mark.isEmpty())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        // Black and white dashes show on any bar colour.
        painter->setPen(QPen(Qt::white, 2));
        painter->drawRect(mark);
        painter->setPen(QPen(Qt::black, 2, Qt::DashLine));
        painter->drawRect(mark);
        painter->restore();
    }

private:
    TChart *m_owner;  // Not owned: the parent.
};

TChart::TChart(QWidget *parent)
    : QWidget(parent),
      m_chart(new TPlotChart),
      m_categoryAxis(new QBarCategoryAxis),
      m_valueAxis(new QValueAxis),
      m_view(new TChartView(m_chart, this)),
      m_legend(new TChartLegend(this)),
      m_plot(std::make_unique<TQtChartsPlot>()) {
    EnsureChartAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(kMargin, 6, kMargin, kMargin));
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->addAxis(m_categoryAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    StyleAxes(m_categoryAxis, m_valueAxis, font());
    ApplyAxes(*m_plot, m_categoryAxis, m_valueAxis);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_legend, 0);
    setAutoFillBackground(true);
    setColor(m_color);
    setBackWallColor(m_backWall);

    connect(m_legend, &TChartLegend::clickedAt, this, &TChart::legendClicked);
    connect(m_chart, &QChart::plotAreaChanged, this, &TChart::placeCategoryLabels);
}

TChart::~TChart() {
    // The plot goes with the view, after this object: it must not lay the labels out then.
    disconnect(m_chart, nullptr, this, nullptr);
    for (TBarSeries *series : m_series) {
        disconnect(series, nullptr, this, nullptr);
        series->m_chart = nullptr;
    }
    m_series.clear();
}

TBarSeries *TChart::Series(int index) const {
    if (index < 0 || index >= SeriesCount())
        return nullptr;
    return m_series[static_cast<std::size_t>(index)];
}

void TChart::AddSeries(TBarSeries *series) {
    if (!series || series->m_chart == this)
        return;
    if (series->m_chart)
        series->m_chart->forgetSeries(series);
    series->m_chart = this;
    m_series.push_back(series);
    connect(series, &TBarSeries::changed, this, &TChart::rebuild);
    rebuild();
}

void TChart::RemoveAllSeries() {
    std::vector<TBarSeries *> removed;
    removed.swap(m_series);
    for (TBarSeries *series : removed) {
        disconnect(series, nullptr, this, nullptr);
        series->m_chart = nullptr;
        if (series->parent() == this)
            delete series;
    }
    rebuild();
}

void TChart::forgetSeries(TBarSeries *series) {
    std::erase(m_series, series);
    disconnect(series, nullptr, this, nullptr);
    series->m_chart = nullptr;
    rebuild();
}

void TChart::setColor(const QColor &color) {
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    m_chart->setBackgroundBrush(color);
    m_chart->setBackgroundPen(Qt::NoPen);
    m_view->setBackgroundBrush(color);
}

void TChart::setBackWallColor(const QColor &color) {
    m_backWall = color;
    m_chart->setPlotAreaBackgroundBrush(color);
    m_chart->setPlotAreaBackgroundPen(QPen(QColor(0xb0, 0xb0, 0xb0)));
}

void TChart::rebuild() {
    // The drawn objects go later, not now: a click handler may rebuild the chart from inside a
    // bar set's signal.
    for (QAbstractSeries *series : m_chart->series()) {
        m_chart->removeSeries(series);
        // Held by the chart until then: a chart destroyed first takes them along, so no deferred
        // deletion outlives it (and the module's code, when the host unloads it next).
        series->setParent(this);
        series->deleteLater();
    }
    *m_plot = BuildQtChartsPlot(m_series);
    ApplyAxes(*m_plot, m_categoryAxis, m_valueAxis);
    if (m_plot->series) {
        m_chart->addSeries(m_plot->series);
        m_plot->series->attachAxis(m_categoryAxis);
        m_plot->series->attachAxis(m_valueAxis);
        for (std::size_t i = 0; i < m_plot->sets.size(); ++i) {
            const int set = static_cast<int>(i);
            connect(m_plot->sets[i], &QBarSet::clicked, this,
                    [this, set](int index) { barClicked(set, index); });
        }
    }
    refreshLegend();
    placeCategoryLabels();
    listBars();
}

void TChart::listBars() {
    const TBarRef before =
        m_focusedBar >= 0 ? m_bars[static_cast<std::size_t>(m_focusedBar)] : TBarRef{-1, -1};
    m_bars.clear();
    int categories = 0;
    for (const TBarSeries *series : m_series)
        categories = std::max(categories, series->Count());
    for (int c = 0; c < categories; ++c) {
        for (int s = 0; s < SeriesCount(); ++s) {
            if (c < m_series[static_cast<std::size_t>(s)]->Count())
                m_bars.push_back({s, c});
        }
    }
    // The mark stays on the same bar when it is still there (a reload), else on the first.
    m_focusedBar = barIndexOf(before.series, before.value);
    if (m_focusedBar < 0 && hasFocus() && !m_bars.empty())
        m_focusedBar = 0;
    m_view->viewport()->update();
}

void TChart::placeCategoryLabels() {
    const QStringList &labels = m_plot->labels;
    const auto count = static_cast<std::size_t>(labels.size());
    while (m_labels.size() > count) {
        delete m_labels.back();
        m_labels.pop_back();
    }
    while (m_labels.size() < count)
        m_labels.push_back(new TCategoryLabelItem(m_chart));
    const QRectF plot = m_chart->plotArea();
    if (count == 0 || !m_plot->series || plot.width() <= 0) {
        for (TCategoryLabelItem *item : m_labels)
            item->hide();
        reserveLabelBand(0);
        return;
    }

    const double slot = plot.width() / static_cast<double>(count);
    const TCategoryLabelLayout layout = LayOutCategoryLabels(
        labels, font(), slot, std::max(24.0, m_chart->size().height() * kTurnedShare));
    const bool turned = layout.fit == TLabelFit::lfTurned;
    const double top = plot.bottom() + kLabelTop;
    for (std::size_t i = 0; i < count; ++i) {
        TCategoryLabelItem *item = m_labels[i];
        const QString &text = layout.texts[static_cast<qsizetype>(i)];
        item->setLabel(text, font(), Qt::black, turned);
        item->place(plot.left() + (static_cast<double>(i) + 0.5) * slot, top);
        item->setVisible(!text.isEmpty() && static_cast<int>(i) % layout.every == 0);
    }
    reserveLabelBand(layout.band);
    standMarksUprightWhenTheyDoNotFit(slot);
}

void TChart::standMarksUprightWhenTheyDoNotFit(double slot) {
    QAbstractBarSeries *series = m_plot->series;
    if (!series || !series->isLabelsVisible() || m_plot->sets.empty())
        return;
    // Value marks that would run into their neighbours' (six-digit counts over forty persons)
    // stand upright above their bars instead.
    const QFontMetricsF metrics(m_plot->sets.front()->labelFont());
    struct Mark {
        double center;
        double width;
    };
    std::vector<Mark> marks;
    for (std::size_t k = 0; k < m_plot->sets.size(); ++k) {
        const QBarSet *set = m_plot->sets[k];
        for (int c = 0; c < set->count(); ++c) {
            const TBarSlot bar = BarSlot(*m_plot, static_cast<int>(k), c);
            marks.push_back(
                {bar.center * slot, metrics.horizontalAdvance(QString::number(set->at(c)))});
        }
    }
    std::sort(marks.begin(), marks.end(),
              [](const Mark &a, const Mark &b) { return a.center < b.center; });
    bool collide = false;
    for (std::size_t i = 1; i < marks.size() && !collide; ++i)
        collide =
            (marks[i - 1].width + marks[i].width) / 2 + 2 > marks[i].center - marks[i - 1].center;
    const qreal angle = collide ? -90 : 0;
    if (series->labelsAngle() != angle)
        series->setLabelsAngle(angle);
}

void TChart::reserveLabelBand(double band) {
    // What the category axis takes below the plot without its own labels stays the same; the
    // bottom margin grows by what the labels need beyond it.
    const QMargins margins = m_chart->margins();
    const double axisRoom =
        m_chart->size().height() - margins.bottom() - m_chart->plotArea().bottom();
    const int extra =
        band > 0 ? static_cast<int>(std::ceil(kLabelTop + band + kLabelBottom - axisRoom)) : 0;
    const int bottom = kMargin + std::max(0, extra);
    if (bottom != margins.bottom())
        m_chart->setMargins(QMargins(margins.left(), margins.top(), margins.right(), bottom));
}

std::vector<TChart::TCategoryLabel> TChart::CategoryLabels() const {
    // A new label band moves the plot, which lays the labels out once more.
    for (int i = 0; i < 4 && m_chart->layout() && !m_chart->layout()->isActivated(); ++i)
        m_chart->layout()->activate();
    std::vector<TCategoryLabel> result;
    result.reserve(m_labels.size());
    for (const TCategoryLabelItem *item : m_labels) {
        QRect rect;
        if (item->isVisible()) {
            const QRectF scene = item->sceneBoundingRect();
            const QPoint a = m_view->viewport()->mapTo(this, m_view->mapFromScene(scene.topLeft()));
            const QPoint b =
                m_view->viewport()->mapTo(this, m_view->mapFromScene(scene.bottomRight()));
            rect = QRect(a, b - QPoint(1, 1)).normalized();
        }
        result.push_back({item->text(), rect});
    }
    return result;
}

void TChart::refreshLegend() {
    std::vector<TLegendEntry> entries;
    if (m_legend->LegendStyle() == TLegendStyle::lsValues) {
        if (!m_series.empty()) {
            for (const TChartPoint &point : m_series.front()->Points())
                entries.push_back({point.color, point.label, FormatChartValue(point.value)});
        }
    } else {
        for (const TBarSeries *series : m_series)
            entries.push_back({series->SeriesColor(), series->Title(), QString()});
    }
    m_legend->setEntries(std::move(entries));
}

void TChart::placeLegend() {
    auto *box = static_cast<QHBoxLayout *>(layout());
    box->removeWidget(m_legend);
    box->insertWidget(m_legend->Alignment() == TLegendAlignment::laLeft ? 0 : 1, m_legend, 0);
}

void TChart::barClicked(int set, int index) {
    int seriesIndex = set;
    int valueIndex = index;
    if (m_plot->setPerPoint) {
        seriesIndex = 0;
        valueIndex = set;
    }
    TBarSeries *series = Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count())
        return;
    if (const int bar = barIndexOf(seriesIndex, valueIndex); bar >= 0)
        setFocusedBarIndex(bar);
    const QPoint pos = m_view->viewport()->mapTo(this, m_view->lastPos);
    emit ClickSeries(this, series, valueIndex, m_view->lastButton, m_view->lastModifiers, pos.x(),
                     pos.y());
}

int TChart::barIndexOf(int seriesIndex, int valueIndex) const {
    const auto found = std::find_if(m_bars.begin(), m_bars.end(), [&](const TBarRef &bar) {
        return bar.series == seriesIndex && bar.value == valueIndex;
    });
    return found == m_bars.end() ? -1 : static_cast<int>(found - m_bars.begin());
}

int TChart::FocusedSeries() const {
    return m_focusedBar >= 0 ? m_bars[static_cast<std::size_t>(m_focusedBar)].series : -1;
}

int TChart::FocusedValue() const {
    return m_focusedBar >= 0 ? m_bars[static_cast<std::size_t>(m_focusedBar)].value : -1;
}

void TChart::setFocusedBarIndex(int index) {
    if (index < -1 || index >= static_cast<int>(m_bars.size()) || index == m_focusedBar)
        return;
    m_focusedBar = index;
    focusedBarChanged();
}

void TChart::focusedBarChanged() {
    m_view->viewport()->update();
    if (m_focusedBar >= 0 && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(m_focusedBar);
        QAccessible::updateAccessibility(&event);
    }
}

void TChart::moveFocus(int key) {
    const int count = static_cast<int>(m_bars.size());
    if (count == 0)
        return;
    int next = std::max(m_focusedBar, 0);
    switch (key) {
        case Qt::Key_Left:
            next = std::max(next - 1, 0);
            break;
        case Qt::Key_Right:
            next = std::min(next + 1, count - 1);
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = count - 1;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The next or previous series of the same category, when it has a bar there.
            const int other = next + (key == Qt::Key_Down ? 1 : -1);
            if (other >= 0 && other < count &&
                m_bars[static_cast<std::size_t>(other)].value ==
                    m_bars[static_cast<std::size_t>(next)].value)
                next = other;
            break;
        }
        default:
            break;
    }
    if (next != m_focusedBar) {
        m_focusedBar = next;
        focusedBarChanged();
    }
}

void TChart::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            m_markShown = true;
            moveFocus(event->key());
            m_view->viewport()->update();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (m_focusedBar >= 0) {
                ClickBar(FocusedSeries(), FocusedValue());
                event->accept();
                return;
            }
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void TChart::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    if (m_focusedBar < 0 && !m_bars.empty())
        m_focusedBar = 0;
    // A window that opens or comes back gives the focus without the user choosing the chart: the
    // mark shows once they reach it by key or click, and then stays across window changes.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_markShown = true;
    focusedBarChanged();
}

void TChart::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_markShown = false;
    m_view->viewport()->update();
}

QRectF TChart::focusMarkInScene() const {
    if (!hasFocus() || !m_markShown || m_focusedBar < 0 || !m_plot->series)
        return {};
    const QRect local = FocusRect(FocusedSeries(), FocusedValue());
    if (local.isEmpty())
        return {};
    const QPoint a = m_view->viewport()->mapFrom(this, local.topLeft());
    const QPoint b = m_view->viewport()->mapFrom(this, local.bottomRight());
    return QRectF(m_view->mapToScene(a), m_view->mapToScene(b)).normalized().adjusted(-2, -2, 2, 2);
}

QRect TChart::FocusRect(int seriesIndex, int valueIndex) const {
    const QRect bar = PointRect(seriesIndex, valueIndex);
    if (!bar.isEmpty())
        return bar;
    const TBarSeries *series = Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count() || !m_plot->series)
        return {};
    const int set = m_plot->setPerPoint ? valueIndex : seriesIndex;
    const TBarSlot slot = BarSlot(*m_plot, set, valueIndex);
    const QPointF left =
        m_chart->mapToPosition(QPointF(slot.center - slot.width / 2, 0), m_plot->series);
    const QPointF right =
        m_chart->mapToPosition(QPointF(slot.center + slot.width / 2, 0), m_plot->series);
    const QPoint a = m_view->viewport()->mapTo(this, m_view->mapFromScene(left));
    const QPoint b = m_view->viewport()->mapTo(this, m_view->mapFromScene(right));
    return QRect(QPoint(a.x(), a.y() - kFlatMark), QPoint(b.x(), b.y())).normalized();
}

void TChart::ClickBar(int seriesIndex, int valueIndex) {
    TBarSeries *series = Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count())
        return;
    if (const int bar = barIndexOf(seriesIndex, valueIndex); bar >= 0)
        setFocusedBarIndex(bar);
    const QPoint center = FocusRect(seriesIndex, valueIndex).center();
    emit ClickSeries(this, series, valueIndex, Qt::LeftButton, Qt::NoModifier, center.x(),
                     center.y());
}

void TChart::ClickLegendEntry(int entryIndex) {
    const QRect entry = m_legend->EntryRect(entryIndex);
    if (entryIndex < 0 || entryIndex >= m_legend->EntryCount() || !m_legend->Visible())
        return;
    legendClicked(Qt::LeftButton, Qt::NoModifier, entry.center());
}

QString TChart::BarDescription(int seriesIndex, int valueIndex) const {
    const TBarSeries *series = Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count())
        return {};
    if (m_barDescription)
        return m_barDescription(seriesIndex, valueIndex);
    const TChartPoint &point = series->Point(valueIndex);
    return tr("%1：%2").arg(point.label, QLocale().toString(point.value));
}

QString TChart::LegendDescription(int entryIndex) const {
    if (entryIndex < 0 || entryIndex >= m_legend->EntryCount())
        return {};
    if (m_legendDescription)
        return m_legendDescription(entryIndex);
    const TLegendEntry &entry = m_legend->Entry(entryIndex);
    return entry.value.isEmpty() ? entry.text : tr("%1：%2").arg(entry.text, entry.value);
}

void TChart::legendClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
    const QPoint at = m_legend->mapTo(this, pos);
    emit ClickLegend(this, button, modifiers, at.x(), at.y());
}

QRect TChart::PointRect(int seriesIndex, int valueIndex) const {
    const TBarSeries *series = Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count() || !m_plot->series)
        return {};
    const double value = series->Point(valueIndex).value;
    if (!(value > 0))
        return {};
    if (m_chart->layout())
        m_chart->layout()->activate();
    const int set = m_plot->setPerPoint ? valueIndex : seriesIndex;
    const TBarSlot slot = BarSlot(*m_plot, set, valueIndex);
    const QPointF topLeft =
        m_chart->mapToPosition(QPointF(slot.center - slot.width / 2, value), m_plot->series);
    const QPointF bottomRight =
        m_chart->mapToPosition(QPointF(slot.center + slot.width / 2, 0), m_plot->series);
    const QPoint a = m_view->viewport()->mapTo(this, m_view->mapFromScene(topLeft));
    const QPoint b = m_view->viewport()->mapTo(this, m_view->mapFromScene(bottomRight));
    return QRect(a, b).normalized();
}

QString TChart::DumpSeries() const {
    QJsonArray all;
    for (const TBarSeries *series : m_series) {
        QJsonArray points;
        for (const TChartPoint &point : series->Points())
            points.append(QJsonObject{{QStringLiteral("label"), point.label},
                                      {QStringLiteral("value"), point.value}});
        all.append(QJsonObject{{QStringLiteral("title"), series->Title()},
                               {QStringLiteral("points"), points}});
    }
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

void TChart::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        StyleAxes(m_categoryAxis, m_valueAxis, font());
        placeCategoryLabels();
    }
    QWidget::changeEvent(event);
}
