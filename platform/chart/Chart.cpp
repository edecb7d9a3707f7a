/*
 * Turns a list of bar series into a Qt Charts picture with its own category labels, legend, table
 * view and overlay text. A change to a series or to the list leads to rebuild, which replaces the
 * drawn plot held in m_plot and then refreshes legend, labels and table from the same series.
 * Label placing and layout feed each other: a new plot area places the labels, their height sets
 * the bottom margin, and that moves the plot area again until the margin stays the same. Clicks
 * run the other way, from a drawn bar set back to a series and value index. Update blocks hold
 * rebuilds back and merge them into one.
 */
#include "platform/chart/Chart.h"

#include <QAbstractBarSeries>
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
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/chart/CategoryLabels.h"
#include "platform/chart/ChartAccessible.h"
#include "platform/chart/ChartScale.h"
#include "platform/chart/ChartTable.h"
#include "platform/chart/ChartView.h"
#include "platform/chart/QtChartsMapping.h"

namespace {

constexpr int kMargin = 2;            // around the plot and its axes
constexpr double kLabelTop = 5;       // from the category axis down to its labels
constexpr double kLabelBottom = 4;    // under the labels
constexpr double kTurnedShare = 0.4;  // of the chart's height, at most, for turned labels

}  // namespace

// The chart's drawing. Its labels may ask for a new label band while it lays itself out; that
// second layout is done as soon as the first is over, so that no picture shows the first.
class TPlotChart : public QChart {
protected:
    bool event(QEvent *event) override {
        const bool handled = QChart::event(event);
        // QChart handles the event first, because its layout pass is what announces the new plot
        // area and may so change the margins. A layout found inactive afterwards shows that this
        // happened.
        if ((event->type() == QEvent::LayoutRequest ||
             event->type() == QEvent::GraphicsSceneResize) &&
            layout() && !layout()->isActivated())
            layout()->activate();
        return handled;
    }
};

TChart::TChart(QWidget *parent)
    : QWidget(parent),
      m_chart(new TPlotChart),
      m_categoryAxis(new QBarCategoryAxis),
      m_valueAxis(new QValueAxis),
      m_view(new TChartView(m_chart, this)),
      m_legend(new TChartLegend(this)),
      m_table(new TChartSeriesTable(this)),
      m_side(new QWidget(this)),
      m_tableToggle(new QToolButton(m_side)),
      m_plot(std::make_unique<TQtChartsPlot>()) {
    ensureChartAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // Qt's built-in legend stays hidden, since TChartLegend in the side column takes its place.
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    // Only the bottom margin changes later, in reserveLabelBand, which carries the other three
    // over.
    m_chart->setMargins(QMargins(kMargin, 6, kMargin, kMargin));
    m_chart->setPlotAreaBackgroundVisible(true);
    // Without animation the bars stand at their final places at once, where PointRect says they
    // are.
    m_chart->setAnimationOptions(QChart::NoAnimation);
    // The axes are added once and outlive each plot; rebuild only attaches the new series to them.
    m_chart->addAxis(m_categoryAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    StyleAxes(m_categoryAxis, m_valueAxis, font());
    ApplyAxes(*m_plot, m_categoryAxis, m_valueAxis);

    m_table->hide();
    m_tableToggle->setObjectName(QStringLiteral("TableToggle"));
    m_tableToggle->setAutoRaise(true);
    m_tableToggle->setFocusPolicy(Qt::TabFocus);
    m_tableToggle->setCursor(Qt::PointingHandCursor);
    // Drawn as a link: it changes the view, it starts nothing.
    QFont link = m_tableToggle->font();
    link.setUnderline(true);
    m_tableToggle->setFont(link);
    QPalette linkPalette = m_tableToggle->palette();
    linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
    m_tableToggle->setPalette(linkPalette);
    auto *side = new QVBoxLayout(m_side);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    side->addWidget(m_legend, 1);
    side->addWidget(m_tableToggle, 0, Qt::AlignHCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_side, 0);
    // Besides hiding the table this gives the toggle its first text, so the widgets must exist by
    // now.
    setTableShown(false);
    connect(m_tableToggle, &QToolButton::clicked, this, [this] { setTableShown(!tableShown()); });
    setAutoFillBackground(true);
    setColor(m_color);
    setBackWallColor(m_backWall);

    connect(m_legend, &TChartLegend::clickedAt, this, &TChart::legendClicked);
    // Qt calls the slots in the order they were connected: labels first, then the overlay. If the
    // labels change the margin, the plot area moves and both run again.
    connect(m_chart, &QChart::plotAreaChanged, this, &TChart::placeCategoryLabels);
    connect(m_chart, &QChart::plotAreaChanged, this, &TChart::placeOverlay);
}

// The label is made at the first text that is not empty. An empty text later hides it but keeps it
// for the next use.
void TChart::setOverlayText(const QString &text) {
    if (!m_overlay) {
        if (text.isEmpty())
            return;
        m_overlay = new QLabel(m_view);
        m_overlay->setObjectName(QStringLiteral("Overlay"));
        m_overlay->setAlignment(Qt::AlignCenter);
        // The bars under it stay clickable and keep their tooltips.
        m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_overlay->setStyleSheet(
            QStringLiteral("QLabel { color: #404040; background: rgba(255, 255, 255, 190);"
                           " border: 1px solid #a0a0a0; padding: 6px 12px; font-weight: bold; }"));
    }
    m_overlay->setText(text);
    m_overlay->setVisible(!text.isEmpty());
    placeOverlay();
}

QString TChart::OverlayText() const {
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // chart's window is not shown, and the text would be lost to the caller.
    return m_overlay && !m_overlay->isHidden() ? m_overlay->text() : QString();
}

void TChart::placeOverlay() {
    if (!m_overlay || m_overlay->isHidden())
        return;
    // The plot area is in the chart item's coordinates and is used as scene coordinates, which
    // relies on the item lying at the scene's origin.
    const QRect plot = m_view->mapFromScene(m_chart->plotArea()).boundingRect();
    // The label is at most as large as the plot, so a long text is cut rather than laid over the
    // axes.
    const QSize size = m_overlay->sizeHint().boundedTo(plot.size());
    m_overlay->setGeometry(QRect(
        QPoint(plot.center().x() - size.width() / 2, plot.center().y() - size.height() / 2), size));
    m_overlay->raise();
}

TChart::~TChart() {
    // The plot goes with the view, after this object: it must not lay the labels out then.
    disconnect(m_chart, nullptr, this, nullptr);
    // Series with another owner may outlive the chart, so their pointer back is cleared. Those
    // whose parent is the chart are deleted afterwards, by the QWidget base class.
    for (TBarSeries *series : m_series) {
        disconnect(series, nullptr, this, nullptr);
        series->m_chart = nullptr;
    }
    m_series.clear();
}

TBarSeries *TChart::Series(int index) const {
    // The range is checked while the index is still signed; a negative one cast to size_t would
    // become huge.
    if (index < 0 || index >= SeriesCount())
        return nullptr;
    return m_series[static_cast<std::size_t>(index)];
}

void TChart::AddSeries(TBarSeries *series) {
    // Adding a series that is already here changes nothing, not even its position.
    if (!series || series->m_chart == this)
        return;
    // The former chart lets go first, which cuts its connection and redraws it; otherwise both
    // charts would list the series. The series' parent, and with it the ownership, is left as it
    // was.
    if (series->m_chart)
        series->m_chart->forgetSeries(series);
    series->m_chart = this;
    m_series.push_back(series);
    connect(series, &TBarSeries::changed, this, &TChart::rebuild);
    rebuild();
}

void TChart::RemoveAllSeries() {
    // The list is emptied before anything is deleted, so that no code reached from a deletion
    // finds a dying series in it.
    std::vector<TBarSeries *> removed;
    removed.swap(m_series);
    for (TBarSeries *series : removed) {
        disconnect(series, nullptr, this, nullptr);
        series->m_chart = nullptr;
        // Other series are only detached and stay with their owner.
        if (series->parent() == this)
            delete series;
    }
    rebuild();
}

// Takes one series out without deleting it, whoever owns it.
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
    // The colour is set in three places, because the widget, the chart item and the view each
    // paint a background of their own.
    m_chart->setBackgroundBrush(color);
    m_chart->setBackgroundPen(Qt::NoPen);
    m_view->setBackgroundBrush(color);
}

void TChart::setBackWallColor(const QColor &color) {
    m_backWall = color;
    m_chart->setPlotAreaBackgroundBrush(color);
    m_chart->setPlotAreaBackgroundPen(QPen(QColor(0xb0, 0xb0, 0xb0)));
}

void TChart::EndUpdate() {
    // With two nested blocks the depth goes 2, 1, 0 and only the last step redraws, and only if a
    // rebuild was asked for meanwhile. A surplus call at depth 0 is ignored.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_rebuildPending) {
        m_rebuildPending = false;
        rebuild();
    }
}

TChartUpdateGuard::~TChartUpdateGuard() {
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    try {
        m_chart->EndUpdate();
    } catch (...) {
        // A redraw that fails leaves the chart as it was drawn last; nothing to report here.
    }
}

void TChart::rebuild() {
    if (m_updateDepth > 0) {
        // Only the wish is noted, however often it comes; until EndUpdate acts on it, m_plot may
        // be older than the series.
        m_rebuildPending = true;
        return;
    }
    // The drawn objects go later, not now: a click handler may rebuild the chart from inside a
    // bar set's signal.
    for (QAbstractSeries *series : m_chart->series()) {
        // QChart gives up ownership of a series it removes, so the series needs a new parent.
        m_chart->removeSeries(series);
        // Held by the chart until then: a chart destroyed first takes them along, so no deferred
        // deletion outlives it (and the module's code, when the host unloads it next).
        series->setParent(this);
        series->deleteLater();
    }
    *m_plot = BuildQtChartsPlot(m_series);
    ApplyAxes(*m_plot, m_categoryAxis, m_valueAxis);
    if (m_plot->series) {
        // Qt attaches an axis only to a series that is already in the chart, so this comes before
        // attachAxis.
        m_chart->addSeries(m_plot->series);
        m_plot->series->attachAxis(m_categoryAxis);
        m_plot->series->attachAxis(m_valueAxis);
        for (std::size_t i = 0; i < m_plot->sets.size(); ++i) {
            // The set's position is captured by value, since the clicked signal carries only the
            // index within the set.
            const int set = static_cast<int>(i);
            connect(m_plot->sets[i], &QBarSet::clicked, this,
                    [this, set](int index) { barClicked(set, index); });
        }
    }
    refreshLegend();
    placeCategoryLabels();
    listBars();
    // A hidden table is not kept up to date; setTableShown fills it when it is opened.
    if (tableShown())
        m_table->showSeries(m_series);
}

void TChart::placeCategoryLabels() {
    const QStringList &labels = m_plot->labels;
    const auto count = static_cast<std::size_t>(labels.size());
    // The items are reused from one pass to the next; only the difference in number is deleted or
    // made.
    while (m_labels.size() > count) {
        delete m_labels.back();
        m_labels.pop_back();
    }
    while (m_labels.size() < count)
        m_labels.push_back(new TCategoryLabelItem(m_chart));
    const QRectF plot = m_chart->plotArea();
    // Without categories, or before the plot has a width, there is no slot to measure. The items
    // are hidden and the margin goes back to its base value.
    if (count == 0 || !m_plot->series || plot.width() <= 0) {
        for (TCategoryLabelItem *item : m_labels)
            item->hide();
        reserveLabelBand(0);
        return;
    }

    // A plot 600 wide with 12 categories gives slots of 50; category 0 is centred 25 from the left
    // edge and category 3 at 175. The limit for turned labels comes from the whole chart's height,
    // not the plot's, which shrinks as the band grows: 300 allows 120, while 50 would give 20 and
    // is raised to 24.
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
        // With `every` at 3, categories 0, 3 and 6 are shown and those between them are hidden.
        item->setVisible(!text.isEmpty() && static_cast<int>(i) % layout.every == 0);
    }
    // Done after the items are placed, because a changed margin starts another layout that places
    // them anew.
    reserveLabelBand(layout.band);
    standMarksUprightWhenTheyDoNotFit(slot);
}

void TChart::standMarksUprightWhenTheyDoNotFit(double slot) {
    QAbstractBarSeries *series = m_plot->series;
    // Nothing to check when the bars carry no value marks.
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
            // Bar centres are in category units, so the slot width turns them into pixels. An
            // offset common to all does not matter, as only distances are compared.
            marks.push_back(
                {bar.center * slot, metrics.horizontalAdvance(QString::number(set->at(c)))});
        }
    }
    // The marks were gathered set by set, but neighbours on the picture usually belong to
    // different sets.
    std::sort(marks.begin(), marks.end(),
              [](const Mark &a, const Mark &b) { return a.center < b.center; });
    bool collide = false;
    // Two centred marks need half of each width plus a gap of 2: widths 40 and 36 need 40, so
    // centres 30 apart collide. One collision turns the marks of the whole series.
    for (std::size_t i = 1; i < marks.size() && !collide; ++i)
        collide =
            (marks[i - 1].width + marks[i].width) / 2 + 2 > marks[i].center - marks[i - 1].center;
    const qreal angle = collide ? -90 : 0;
    // Set only on a real change, since this runs at each placing of the labels.
    if (series->labelsAngle() != angle)
        series->setLabelsAngle(angle);
}

void TChart::reserveLabelBand(double band) {
    // What the category axis takes below the plot without its own labels stays the same; the
    // bottom margin grows by what the labels need beyond it.
    const QMargins margins = m_chart->margins();
    // With height 300, bottom margin 2 and the plot ending at 278, the axis takes 20. A band of 40
    // then needs 5 + 40 + 4 - 20 = 29 more, so the margin becomes 31. The plot then ends at 249,
    // the axis room is 20 again and the result repeats.
    const double axisRoom =
        m_chart->size().height() - margins.bottom() - m_chart->plotArea().bottom();
    const int extra =
        band > 0 ? static_cast<int>(std::ceil(kLabelTop + band + kLabelBottom - axisRoom)) : 0;
    // If the axis room is enough by itself, `extra` is zero or negative and the base margin
    // stands.
    const int bottom = kMargin + std::max(0, extra);
    // This comparison ends the cycle of margin, plot area and labels; setting an equal margin
    // again would gain nothing.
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
        // Hidden labels still get an entry, so positions in the result match the categories.
        if (item->isVisible()) {
            const QRectF scene = item->sceneBoundingRect();
            const QPoint a = m_view->viewport()->mapTo(this, m_view->mapFromScene(scene.topLeft()));
            const QPoint b =
                m_view->viewport()->mapTo(this, m_view->mapFromScene(scene.bottomRight()));
            // QRect includes both corner points, so the far corner moves in by one: edges at 10
            // and 60 give 10 to 59, a width of 50.
            rect = QRect(a, b - QPoint(1, 1)).normalized();
        }
        result.push_back({item->text(), rect});
    }
    return result;
}

void TChart::refreshLegend() {
    std::vector<TLegendEntry> entries;
    if (m_legend->LegendStyle() == TLegendStyle::lsValues) {
        // In this style the entries are the points of the first series alone; further series do
        // not appear.
        if (!m_series.empty()) {
            for (const TChartPoint &point : m_series.front()->Points())
                entries.push_back(
                    {point.color, point.label,
                     m_legend->ValuesShown() ? FormatChartValue(point.value) : QString()});
        }
    } else {
        for (const TBarSeries *series : m_series)
            entries.push_back({series->SeriesColor(), series->Title(), QString()});
    }
    m_legend->setEntries(std::move(entries));
    // The legend sits in a column of its own: a new width must reach the chart's layout too.
    m_side->layout()->invalidate();
    layout()->invalidate();
}

void TChart::placeLegend() {
    auto *box = static_cast<QHBoxLayout *>(layout());
    box->removeWidget(m_side);
    // Once the side column is taken out, the view is at 0 and the table at 1, so 2 puts it last.
    // The cast holds because the constructor installed a QHBoxLayout.
    box->insertWidget(m_legend->Alignment() == TLegendAlignment::laLeft ? 0 : 2, m_side, 0);
}

bool TChart::tableShown() const {
    // Asks for the table's own state, which also holds while the chart is not on screen.
    return !m_table->isHidden();
}

void TChart::setTableShown(bool shown) {
    if (shown)
        m_table->showSeries(m_series);
    m_table->setVisible(shown);
    m_view->setVisible(!shown);
    m_tableToggle->setText(shown ? tr("以图表查看") : tr("以表格查看"));
}

void TChart::barClicked(int set, int index) {
    int seriesIndex = set;
    int valueIndex = index;
    // When each point has a set of its own, the set number is the value index: set 3 means series
    // 0, value 3. Otherwise set 1 with index 4 means series 1, value 4. PointRect maps the other
    // way.
    if (m_plot->setPerPoint) {
        seriesIndex = 0;
        valueIndex = set;
    }
    TBarSeries *series = Series(seriesIndex);
    // Checked against the series as it is now, since inside an update block the drawn bars may be
    // older.
    if (!series || valueIndex < 0 || valueIndex >= series->Count())
        return;
    if (const int bar = barIndexOf(seriesIndex, valueIndex); bar >= 0)
        setFocusedBarIndex(bar);
    // Qt's signal carries no position or button, so the view's record of the last mouse event
    // supplies them.
    const QPoint pos = m_view->viewport()->mapTo(this, m_view->lastPos);
    // Comes last, because a handler may rebuild the chart or remove the series.
    emit ClickSeries(this, series, valueIndex, m_view->lastButton, m_view->lastModifiers, pos.x(),
                     pos.y());
}

void TChart::legendClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
    // The legend reports in its own coordinates, while listeners get the chart's.
    const QPoint at = m_legend->mapTo(this, pos);
    emit ClickLegend(this, button, modifiers, at.x(), at.y());
}

QRect TChart::PointRect(int seriesIndex, int valueIndex) const {
    const TBarSeries *series = Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count() || !m_plot->series)
        return {};
    const double value = series->Point(valueIndex).value;
    // Written as a negation so that NaN is turned away too, along with zero and negative values.
    if (!(value > 0))
        return {};
    // A pending layout is finished first, or the rectangle would belong to the previous plot area.
    if (m_chart->layout())
        m_chart->layout()->activate();
    const int set = m_plot->setPerPoint ? valueIndex : seriesIndex;
    const TBarSlot slot = BarSlot(*m_plot, set, valueIndex);
    // The corners are given in axis units: centre 2 and width 0.5 span 1.75 to 2.25, from the
    // value down to 0. They then pass through chart, view and widget coordinates.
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
    // Reads the series and not the drawn plot, so changes still held back by an update block are
    // included. A chart without series gives an empty array.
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
        // Items in a graphics scene do not take over the widget's font, so axes and labels are
        // given it here.
        StyleAxes(m_categoryAxis, m_valueAxis, font());
        placeCategoryLabels();
    }
    QWidget::changeEvent(event);
}
