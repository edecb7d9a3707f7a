/*
 * Checks the chart from its plain helper functions up to the drawn widget: value scale, number
 * text and axis labels first, then series, legend, clicks, ownership, the JSON dump and the Qt
 * Charts objects underneath. Most widget tests use one helper that owns a chart and records its
 * click signals, and they show it before clicking so that the bars have been laid out. To see what
 * is really drawn, tests reach for the inner QChartView and read its series, axis or scene.
 * Positions are in chart coordinates and are mapped to the widget that receives the mouse event.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QTest>
#include <QValueAxis>
#include <cmath>

#include "platform/chart/CategoryLabels.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartScale.h"
#include "platform/chart/QtChartsMapping.h"

namespace {

// The series pointer serves for comparison only: once a handler has rebuilt the chart, it may
// refer to a deleted series.
struct SeriesClick {
    TBarSeries *series = nullptr;
    int index = -1;
    Qt::MouseButton button = Qt::NoButton;
    QPoint pos;
};

// A shown chart of a given size, with every click it raises recorded.
class ShownChart {
public:
    // Sizes the chart and connects the recorders but does not show it, so tests that read only
    // series or legend data can skip show().
    ShownChart() {
        chart.resize(760, 300);
        // Direct connections run in the order they were made, so a click is recorded before a
        // handler that a test adds later can change the chart.
        QObject::connect(&chart, &TChart::ClickSeries, &chart,
                         [this](TChart *, TBarSeries *series, int index, Qt::MouseButton button,
                                Qt::KeyboardModifiers, int x, int y) {
                             seriesClicks.push_back({series, index, button, {x, y}});
                         });
        QObject::connect(&chart, &TChart::ClickLegend, &chart,
                         [this](TChart *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
                             legendHits.push_back(chart.Legend()->Clicked(x, y));
                         });
    }
    void show() {
        chart.show();
        // Lets the pending layout run; bar and legend rectangles are read right after this.
        QCoreApplication::processEvents();
    }
    // A real click at the middle of a bar, through the plot's viewport.
    void clickBar(int seriesIndex, int valueIndex) {
        const QRect bar = chart.PointRect(seriesIndex, valueIndex);
        // A bar of value 0 has no area to click. The ASSERT leaves only this helper, so the
        // calling test goes on and finds a click missing from its count.
        ASSERT_FALSE(bar.isEmpty()) << seriesIndex << "/" << valueIndex;
        QWidget *viewport = chart.findChild<QChartView *>()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&chart, bar.center()));
    }
    // The legend is a widget of its own and gets the event directly. The position may lie off the
    // entries, which is how a miss is tested.
    void clickLegend(QPoint chartPos) {
        TChartLegend *legend = chart.Legend();
        QTest::mouseClick(legend, Qt::LeftButton, {}, legend->mapFrom(&chart, chartPos));
    }
    QPoint legendEntryCenter(int index) {
        TChartLegend *legend = chart.Legend();
        // EntryRect is in legend coordinates; the result is in chart coordinates, as Clicked and
        // clickLegend take them.
        return legend->mapTo(&chart, legend->EntryRect(index).center());
    }

    TChart chart;
    std::vector<SeriesClick> seriesClicks;
    std::vector<int> legendHits;
};

// Labels count up from 阶段0 and the four colours repeat, so point 4 is red again. The chart becomes
// the parent, but the caller still has to add the series.
TBarSeries *stageLike(TChart &chart, const std::vector<double> &values) {
    auto *series = new TBarSeries(&chart);
    const QColor colors[] = {Qt::red, Qt::yellow, Qt::green, Qt::blue};
    for (std::size_t i = 0; i < values.size(); ++i)
        series->Add(values[i], QStringLiteral("阶段%1").arg(i), colors[i % 4]);
    return series;
}

}  // namespace

// The top must be a whole number of steps, 2 to 12 of them, and each step 1, 2 or 5 times a power
// of ten.
TEST(ChartScale, KeepsTheHighestBarBelowTheTopInWholeSteps) {
    EXPECT_DOUBLE_EQ(NiceValueScale(0, true, false).top, 5) << "an empty chart still has a scale";
    const double maxima[] = {0.4, 1, 3, 7, 9, 15, 16, 36, 60, 99, 100, 1234, 60000};
    for (double max : maxima) {
        for (bool marks : {false, true}) {
            // True for each of these maxima but 0.4, so only that one may get a fractional step.
            const bool whole = max == std::trunc(max);
            const TValueScale scale = NiceValueScale(max, whole, marks);
            const double intervals = scale.top / scale.step;
            // The tolerance is needed because steps such as 0.1 have no exact binary form.
            EXPECT_NEAR(intervals, std::round(intervals), 1e-9) << max;
            EXPECT_LE(intervals, 12) << max;
            EXPECT_GE(intervals, 2) << max;
            // The room above the highest bar is measured in steps, and more is asked for when
            // marks are drawn over the bars. For a maximum of 100 and a step of 10, a top of 100
            // fails and 110 passes.
            EXPECT_GE(scale.top - max, scale.step * (marks ? 0.2 : 0.05) - 1e-9) << max;
            // Strips the power of ten from the step: 20 gives 20 / 10 = 2, and 0.05 gives 0.05 /
            // 0.01 = 5.
            const double mantissa = scale.step / std::pow(10.0, std::floor(std::log10(scale.step)));
            EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                        std::abs(mantissa - 5) < 1e-9)
                << max << " step " << scale.step;
            if (whole) {
                EXPECT_EQ(scale.step, std::trunc(scale.step)) << max;
            }
        }
    }
}

TEST(ChartScale, FormatsValuesAsTheLegendShowsThem) {
    EXPECT_EQ(FormatChartValue(18), "18");
    EXPECT_EQ(FormatChartValue(1234567), "1,234,567");
    EXPECT_EQ(FormatChartValue(12.5), "12.5");
    // A fourth decimal is rounded away, so 0.1239 becomes 0.124, while 12.5 above gets no padding
    // zeros.
    EXPECT_EQ(FormatChartValue(0.1239), "0.124");
    EXPECT_EQ(FormatChartValue(-3), "-3");
}

TEST(UniqueCategories, KeepsEqualLabelsApartWithoutChangingHowTheyRead) {
    const QStringList categories = UniqueCategories({"张三", "李四", "张三", "张三"});
    ASSERT_EQ(categories.size(), 4);
    // Three of the four labels read the same, so a set of four shows that the strings themselves
    // differ.
    EXPECT_EQ(QSet<QString>(categories.begin(), categories.end()).size(), 4);
    for (const QString &category : categories) {
        QString visible = category;
        // U+200B is the zero-width space: it makes strings unequal without showing. With it
        // removed, the given label must be left.
        visible.remove(QChar(0x200B));
        EXPECT_TRUE(visible == "张三" || visible == "李四");
    }
}

// Labels stay on one line while they fit their slots, then take two even lines, then turn and
// are shortened; when even a turned label is wider than a slot only every n-th is shown.
TEST(CategoryLabels, OneLineThenTwoLinesThenTurned) {
    // Slot widths are derived from the font's own measures, so the cases hold for whatever font
    // the platform supplies.
    const QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    const QStringList labels{"异常", "生成估值表", "估值表确认"};
    const double widest = metrics.horizontalAdvance(QStringLiteral("估值表确认"));
    const double oneChar = metrics.horizontalAdvance(QStringLiteral("估"));
    struct Case {
        double slot;
        TLabelFit fit;
        // Show one label in this many; 1 shows each of them.
        int every;
    };
    // The longest labels have five characters. A slot of three characters holds their longer half,
    // so two lines do; a slot of two does not, so they turn. A turned label needs one line height
    // across, and a slot a third of that height leaves room for every third label.
    const Case cases[] = {
        {widest + 10, TLabelFit::lfOneLine, 1},
        {oneChar * 3 + 6, TLabelFit::lfTwoLines, 1},
        {oneChar * 2 + 5, TLabelFit::lfTurned, 1},
        {metrics.height() / 3, TLabelFit::lfTurned, 3},  // at least: every 3rd slot holds a line
    };
    // Room for four characters along a turned label, so the five-character ones have to be
    // shortened.
    const double maxTurned = oneChar * 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        const TCategoryLabelLayout layout = LayOutCategoryLabels(labels, font, c.slot, maxTurned);
        EXPECT_EQ(layout.fit, c.fit);
        if (c.every == 1) {
            EXPECT_EQ(layout.every, 1);
        } else {
            // One more than the computed number is accepted, which leaves the layout room for a
            // gap between labels.
            EXPECT_GE(layout.every, c.every);
            EXPECT_LE(layout.every, c.every + 1);
        }
        // There is a text for each label, including those that are skipped when every is above 1.
        ASSERT_EQ(layout.texts.size(), labels.size());
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QString &text = layout.texts[i];
            // Without the line break the text must equal the label, which shows that breaking
            // loses and adds no character.
            QString read = text;
            read.remove(u'\n');
            switch (c.fit) {
                case TLabelFit::lfOneLine:
                    EXPECT_EQ(text, labels[i]);
                    break;
                case TLabelFit::lfTwoLines:
                    EXPECT_EQ(read, labels[i]);
                    EXPECT_LE(text.count(u'\n'), 1);
                    for (const QString &line : text.split(u'\n'))
                        EXPECT_LE(metrics.horizontalAdvance(line), c.slot) << line.toStdString();
                    break;
                case TLabelFit::lfTurned:
                    EXPECT_LE(metrics.horizontalAdvance(text), maxTurned + 0.01);
                    // A turned text is either the whole label or a beginning of it followed by the
                    // ellipsis U+2026.
                    EXPECT_TRUE(text == labels[i] || (text.endsWith(QChar(0x2026)) &&
                                                      labels[i].startsWith(text.chopped(1))))
                        << text.toStdString();
                    break;
            }
        }
    }
    // Even lines: "生成估值表" goes over two lines of two and three characters, not four and one.
    const TCategoryLabelLayout even = LayOutCategoryLabels(labels, font, oneChar * 4 + 6, 100);
    ASSERT_EQ(even.fit, TLabelFit::lfTwoLines);
    EXPECT_EQ(even.texts[1].split(u'\n').size(), 2);
    // The slot is wide enough for four characters, so a split into four and one would fit too; the
    // limit of three rules it out.
    EXPECT_LE(even.texts[1].split(u'\n').front().size(), 3);
}

// One series: each point is its own bar set, so each bar keeps its own colour.
TEST(Chart, DrawsEachPointOfASingleSeriesInItsOwnColour) {
    ShownChart shown;
    TBarSeries *series = stageLike(shown.chart, {3, 0, 7});
    shown.chart.AddSeries(series);
    const auto drawn = shown.chart.findChild<QChartView *>()->chart()->series();
    ASSERT_EQ(drawn.size(), 1);
    auto *stacked = qobject_cast<QStackedBarSeries *>(drawn[0]);
    ASSERT_NE(stacked, nullptr);
    ASSERT_EQ(stacked->count(), 3);
    // For {3, 0, 7} the sets are (3,0,0), (0,0,0) and (0,0,7). Stacked, the zeros add nothing, so
    // each category shows just its own point's bar.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stacked->barSets()[i]->color(), series->Point(i).color) << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(stacked->barSets()[i]->at(c), c == i ? series->Point(i).value : 0.0);
    }
}

TEST(Chart, LegendListsPointsWithValuesOrSeriesByStyle) {
    ShownChart shown;
    TLegendStyle style = TLegendStyle::lsValues;
    shown.chart.Legend()->setLegendStyle(style);
    shown.chart.AddSeries(stageLike(shown.chart, {3, 18}));
    TChartLegend *legend = shown.chart.Legend();
    ASSERT_EQ(legend->EntryCount(), 2);
    EXPECT_EQ(legend->Entry(1).text, "阶段1");
    EXPECT_EQ(legend->Entry(1).value, "18");
    EXPECT_EQ(legend->Entry(1).color, QColor(Qt::yellow));

    // This series has no points and is still listed by its title: the two entries now stand for
    // two series, where before they stood for the two points of the first.
    auto *second = new TBarSeries(&shown.chart);
    second->setTitle(QStringLiteral("未完成数"));
    second->setSeriesColor(Qt::red);
    shown.chart.AddSeries(second);
    legend->setLegendStyle(TLegendStyle::lsSeries);
    ASSERT_EQ(legend->EntryCount(), 2);
    EXPECT_EQ(legend->Entry(1).text, "未完成数");
    EXPECT_EQ(legend->Entry(1).color, QColor(Qt::red));
    EXPECT_TRUE(legend->Entry(1).value.isEmpty());
}

TEST(Chart, AClickOnABarNamesItsSeriesAndValueIndex) {
    ShownChart shown;
    TBarSeries *series = stageLike(shown.chart, {3, 5, 7, 2});
    shown.chart.AddSeries(series);
    shown.show();
    shown.clickBar(0, 2);
    shown.clickBar(0, 0);
    ASSERT_EQ(shown.seriesClicks.size(), 2u);
    EXPECT_EQ(shown.seriesClicks[0].series, series);
    EXPECT_EQ(shown.seriesClicks[0].index, 2);
    EXPECT_EQ(shown.seriesClicks[0].button, Qt::LeftButton);
    // The reported position must come back in the same chart coordinates that PointRect uses.
    EXPECT_TRUE(shown.chart.PointRect(0, 2).contains(shown.seriesClicks[0].pos));
    EXPECT_EQ(shown.seriesClicks[1].index, 0);
    // The series has four values, so index 9 is out of range and gives an empty rectangle.
    EXPECT_TRUE(shown.chart.PointRect(0, 9).isEmpty());

    // Grouped: two series side by side, each bar its series' own.
    auto *other = new TBarSeries(&shown.chart);
    for (double v : {4.0, 6.0, 1.0, 3.0})
        other->Add(v, QString(), Qt::red);
    shown.chart.AddSeries(other);
    // A second series narrows and moves the first one's bars, so the new layout must be in place
    // before PointRect is used again.
    QCoreApplication::processEvents();
    shown.seriesClicks.clear();
    shown.clickBar(1, 1);
    shown.clickBar(0, 3);
    ASSERT_EQ(shown.seriesClicks.size(), 2u);
    EXPECT_EQ(shown.seriesClicks[0].series, other);
    EXPECT_EQ(shown.seriesClicks[0].index, 1);
    EXPECT_EQ(shown.seriesClicks[1].series, series);
    EXPECT_EQ(shown.seriesClicks[1].index, 3);
}

TEST(Chart, LegendHitTestGivesTheEntryOrMinusOne) {
    ShownChart shown;
    shown.chart.Legend()->setLegendStyle(TLegendStyle::lsValues);
    shown.chart.AddSeries(stageLike(shown.chart, {3, 5, 7}));
    shown.show();
    for (int i = 0; i < 3; ++i) {
        const QPoint at = shown.legendEntryCenter(i);
        EXPECT_EQ(shown.chart.Legend()->Clicked(at.x(), at.y()), i);
    }
    // Forty pixels below the middle of the last entry, where no entry lies.
    const QPoint below = shown.legendEntryCenter(2) + QPoint(0, 40);
    EXPECT_EQ(shown.chart.Legend()->Clicked(below.x(), below.y()), -1);
    EXPECT_EQ(shown.chart.Legend()->Clicked(5, 5), -1) << "a point on the plot";

    shown.clickLegend(shown.legendEntryCenter(1));
    shown.clickLegend(below);
    // A click beside the entries still raises the signal; the lookup then gives -1.
    EXPECT_EQ(shown.legendHits, (std::vector<int>{1, -1}));

    shown.chart.Legend()->setVisible(false);
    const QPoint at = shown.legendEntryCenter(1);
    // The entry's rectangle can still be asked for while the legend is hidden, but a hit there no
    // longer counts.
    EXPECT_EQ(shown.chart.Legend()->Clicked(at.x(), at.y()), -1);
}

TEST(Chart, RemovingAllSeriesReleasesOnlyTheChartsOwn) {
    QObject owner;
    ShownChart shown;
    // The parent decides: this series belongs to the chart, the next one to another object.
    // QPointer turns null when its object is deleted, which makes the difference visible.
    QPointer<TBarSeries> own = stageLike(shown.chart, {1});
    QPointer<TBarSeries> foreign = new TBarSeries(&owner);
    shown.chart.AddSeries(own);
    shown.chart.AddSeries(foreign);
    EXPECT_EQ(foreign->ParentChart(), &shown.chart);
    shown.chart.RemoveAllSeries();
    EXPECT_EQ(shown.chart.SeriesCount(), 0);
    // No events run in between, so the chart's own series must be deleted at once and not by a
    // deferred delete.
    EXPECT_TRUE(own.isNull());
    ASSERT_FALSE(foreign.isNull());
    // The link back to the chart is cleared, which leaves the series free to be added again below.
    EXPECT_EQ(foreign->ParentChart(), nullptr);

    // A series that goes while shown leaves the chart.
    shown.chart.AddSeries(foreign);
    delete foreign.data();
    EXPECT_EQ(shown.chart.SeriesCount(), 0);
}

// A click handler may rebuild the chart from inside the bar set's own signal.
TEST(Chart, AClickHandlerMayRebuildTheChart) {
    ShownChart shown;
    shown.chart.AddSeries(stageLike(shown.chart, {3, 5}));
    // Runs while the clicked series is still raising its signal, and removes that very series.
    QObject::connect(&shown.chart, &TChart::ClickSeries, &shown.chart, [&shown] {
        shown.chart.RemoveAllSeries();
        shown.chart.AddSeries(stageLike(shown.chart, {1, 2, 3}));
    });
    shown.show();
    shown.clickBar(0, 1);
    // Carries out deletions that were put off until after the signal, so a use of a deleted object
    // would show in the steps below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shown.chart.SeriesCount(), 1);
    EXPECT_EQ(shown.chart.Series(0)->Count(), 3);
    // Index 2 exists only in the rebuilt series, so this click shows that the new bars are
    // connected as well.
    shown.clickBar(0, 2);
    EXPECT_EQ(shown.seriesClicks.size(), 2u);
}

TEST(Chart, DumpsItsSeriesAsJson) {
    TChart chart;
    auto *series = new TBarSeries(&chart);
    series->setTitle(QStringLiteral("已完成数"));
    series->Add(3, QStringLiteral("张三"), Qt::green);
    chart.AddSeries(series);
    // The dump is an array with one object per series, holding its title and a list of points with
    // label and value.
    const QJsonArray all = QJsonDocument::fromJson(chart.DumpSeries().toUtf8()).array();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].toObject()["title"].toString(), "已完成数");
    const QJsonArray points = all[0].toObject()["points"].toArray();
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].toObject()["label"].toString(), "张三");
    EXPECT_EQ(points[0].toObject()["value"].toDouble(), 3);
}

// Qt Charts lays out one tick, grid line and label per step of the value axis as soon as the
// axis range changes. Fed a count of a million, the chart must never pass through a state with
// the new range under the old step (or the old range under a much smaller step).
TEST(Chart, ValueAxisNeverLaysOutMoreThanAFewDozenTicks) {
    ShownChart shown;
    shown.show();
    QChart *qchart = shown.chart.findChild<QChartView *>()->chart();
    auto *axis = qobject_cast<QValueAxis *>(qchart->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    qsizetype most = 0;
    // Ticks, grid lines and labels are items of the scene, so its item count shows how much the
    // axis has laid out.
    const auto count = [&] { most = std::max(most, qchart->scene()->items().size()); };
    // Counting inside the axis signals catches states between two changes; a count taken only at
    // the end would miss them.
    QObject::connect(axis, &QValueAxis::rangeChanged, axis, count);
    QObject::connect(axis, &QValueAxis::tickIntervalChanged, axis, count);
    QObject::connect(axis, &QValueAxis::labelFormatChanged, axis, count);

    // Up from whole steps, down to fractions, and up from them.
    const std::vector<double> feeds[] = {{3, 1}, {1'000'000}, {0.5}, {2, 1'000'000, 7}};
    for (const std::vector<double> &values : feeds) {
        // Starts over for each feed so that the peak of one does not hide or spoil the next.
        most = 0;
        shown.chart.RemoveAllSeries();
        shown.chart.AddSeries(stageLike(shown.chart, values));
        QCoreApplication::processEvents();
        count();
        // A chart of three bars and its axes take some dozens of items; a million-unit axis
        // under a step of 1 would take millions.
        EXPECT_LT(most, 300) << values.size() << " values up to " << values.back();
        // The same limit of 12 intervals that the scale test sets, here read from the axis itself.
        EXPECT_LE(axis->max() / axis->tickInterval(), 12);
    }
}

namespace {

// Value marks that do not fit their bars stand upright; marks that fit stay level.
TEST(Chart, ValueMarksStandUprightOnlyWhenWiderThanTheirBars) {
    struct Case {
        int persons;
        double value;
        bool upright;
    };
    // Three persons make six wide bars with one digit each. Forty make 80 bars on a chart 400
    // pixels wide, at most 5 pixels apiece, far too narrow for a six-digit mark.
    const Case cases[] = {{3, 7, false}, {40, 112837, true}};
    for (const Case &c : cases) {
        ShownChart shown;
        shown.chart.resize(400, 300);
        shown.show();
        auto *finished = new TBarSeries(&shown.chart);
        auto *open = new TBarSeries(&shown.chart);
        for (int i = 0; i < c.persons; ++i) {
            finished->Add(c.value, QStringLiteral("人员%1").arg(i), Qt::green);
            open->Add(c.value, QStringLiteral("人员%1").arg(i), Qt::red);
        }
        finished->setMarksVisible(true);
        open->setMarksVisible(true);
        shown.chart.AddSeries(finished);
        shown.chart.AddSeries(open);
        QCoreApplication::processEvents();
        const auto drawn = shown.chart.findChild<QChartView *>()->chart()->series();
        // Both series are drawn by a single Qt bar series, so one label angle applies to the marks
        // of both.
        ASSERT_EQ(drawn.size(), 1);
        auto *bars = qobject_cast<QAbstractBarSeries *>(drawn[0]);
        ASSERT_NE(bars, nullptr);
        // The angle means something only if the marks are shown at all.
        ASSERT_TRUE(bars->isLabelsVisible());
        EXPECT_EQ(bars->labelsAngle(), c.upright ? -90 : 0) << c.persons << " persons";
    }
}

}  // namespace
