/*
 * Drives a chart through the keyboard, the mouse and the accessibility interface and checks that
 * the three agree. The fixture fills and shows a chart, then records its click signals in two
 * lists that the tests compare with what they pressed. Keys move a mark from bar to bar, clicks
 * and press actions set it, and the accessible tree reports the marked bar as focused. Tests that
 * expect grouped digits change the process-wide default locale and end by setting it to the C
 * locale.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <utility>
#include <vector>

#include "platform/chart/Chart.h"

namespace {

// Two series over three persons, the second with a bar of height 0, and every click recorded.
class TwoSeriesChart : public ::testing::Test {
protected:
    void SetUp() override {
        chart.resize(640, 280);
        // Value i of either series belongs to person i, so index 1 is 乙 in both: 7 in the first
        // series, 0 in the second.
        for (const auto &[title, values] : std::vector<std::pair<QString, std::vector<double>>>{
                 {"done", {4, 7, 2}}, {"open", {3, 0, 5}}}) {
            auto *series = new TBarSeries(&chart);
            series->setTitle(title);
            const QStringList persons = {"甲", "乙", "丙"};
            for (std::size_t i = 0; i < values.size(); ++i)
                series->Add(values[i], persons[static_cast<qsizetype>(i)], Qt::darkGreen);
            chart.AddSeries(series);
        }
        QObject::connect(
            &chart, &TChart::ClickSeries, &chart,
            [this](TChart *, TBarSeries *series, int index, Qt::MouseButton button,
                   Qt::KeyboardModifiers, int x, int y) {
                // Tests name series by number, so the pointer is reduced to one: 0 for the first
                // series, 1 for anything else.
                clicks.push_back({chart.Series(0) == series ? 0 : 1, index, button, QPoint(x, y)});
            });
        QObject::connect(&chart, &TChart::ClickLegend, &chart,
                         [this](TChart *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
                             // The signal carries only a position. The entry is looked up while
                             // the signal is being delivered, so the answer fits the legend as it
                             // was clicked.
                             legendHits.push_back(chart.Legend()->Clicked(x, y));
                         });
        // Key handling and the focus mark need a shown, active window with the focus; processing
        // events lets the window show and lay out its bars before a test body starts.
        chart.show();
        chart.activateWindow();
        chart.setFocus();
        QCoreApplication::processEvents();
    }

    std::pair<int, int> marked() const { return {chart.focusedSeries(), chart.focusedValue()}; }

    // The position is in chart coordinates, so it can be compared with PointRect and focusRect
    // directly.
    struct Click {
        int series;
        int index;
        Qt::MouseButton button;
        QPoint pos;
    };
    TChart chart;
    std::vector<Click> clicks;
    std::vector<int> legendHits;
};

// Bars stand grouped by person, so Right visits (0,0), (1,0), (0,1), (1,1), (0,2), (1,2) as
// (series, value). Up and Down change the series and keep the person.
TEST_F(TwoSeriesChart, ArrowKeysWalkTheBarsInTheOrderTheyStand) {
    ASSERT_TRUE(chart.hasFocus());
    // From the first bar; each row: the keys pressed, then where the mark stands.
    const struct {
        std::vector<Qt::Key> keys;
        std::pair<int, int> at;
    } cases[] = {
        {{}, {0, 0}},
        {{Qt::Key_Right}, {1, 0}},
        {{Qt::Key_Right, Qt::Key_Right}, {0, 1}},
        {{Qt::Key_Left}, {0, 0}},  // stays at the first
        {{Qt::Key_End}, {1, 2}},
        {{Qt::Key_End, Qt::Key_Right}, {1, 2}},  // stays at the last
        {{Qt::Key_End, Qt::Key_Home}, {0, 0}},
        {{Qt::Key_Down}, {1, 0}},                              // the other series, same person
        {{Qt::Key_Down, Qt::Key_Down}, {1, 0}},                // no third series
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Up}, {0, 1}},  // already the first series
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up}, {0, 1}},
    };
    for (const auto &c : cases) {
        // Each row starts again at the first bar, so no row depends on where the one before it
        // ended. In the last row three Rights reach (1,1) and Up leads to (0,1).
        chart.setFocusedBarIndex(0);
        for (Qt::Key key : c.keys)
            QTest::keyClick(&chart, key);
        EXPECT_EQ(marked(), c.at) << c.keys.size() << " keys";
    }
}

TEST_F(TwoSeriesChart, EnterDoesWhatAClickOnTheMarkedBarDoes) {
    // A real click on the second person's first bar ...
    QWidget *viewport = chart.findChild<QChartView *>()->viewport();
    // PointRect answers in chart coordinates, but the mouse event goes to the inner view's
    // viewport, hence the mapping before the click.
    const QRect bar = chart.PointRect(0, 1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&chart, bar.center()));
    ASSERT_EQ(clicks.size(), 1u);
    // ... marks it, and Enter on it, Space and Return on the next raise the same click.
    EXPECT_EQ(marked(), std::make_pair(0, 1));
    // Enter adds clicks[1] for (0,1), Right moves the mark to (1,1) without a click, and Space
    // adds clicks[2] there, which makes three.
    QTest::keyClick(&chart, Qt::Key_Enter);
    QTest::keyClick(&chart, Qt::Key_Right);
    QTest::keyClick(&chart, Qt::Key_Space);
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[1].series, 0);
    EXPECT_EQ(clicks[1].index, 1);
    EXPECT_EQ(clicks[1].button, Qt::LeftButton);
    EXPECT_TRUE(bar.contains(clicks[1].pos));
    // The bar of height 0 is reached and clicked too, at its mark on the axis.
    EXPECT_EQ(clicks[2].series, 1);
    EXPECT_EQ(clicks[2].index, 1);
    // A bar without height has an empty PointRect, which contains no point, so the position is
    // checked against focusRect instead.
    EXPECT_TRUE(chart.focusRect(1, 1).contains(clicks[2].pos));
    EXPECT_TRUE(chart.PointRect(1, 1).isEmpty());
}

TEST_F(TwoSeriesChart, TheMarkedBarIsDrawnOnlyWhileTheChartHasTheFocus) {
    QWidget *viewport = chart.findChild<QChartView *>()->viewport();
    // Three pixels are added on each side so that an outline drawn just outside the bar is still
    // in the compared area.
    const QRect mark = chart.focusRect(0, 0).adjusted(-3, -3, 3, 3);
    const auto markArea = [&] {
        return viewport->grab().toImage().copy(
            QRect(viewport->mapFrom(&chart, mark.topLeft()), mark.size()));
    };
    // Home puts the mark on bar (0,0), the one whose surroundings are compared.
    QTest::keyClick(&chart, Qt::Key_Home);
    const QImage focused = markArea();
    chart.clearFocus();
    QCoreApplication::processEvents();
    EXPECT_NE(focused, markArea());
}

// Children run person by person, so a bar's child index is value * 2 + series: "open 乙 0" is 1 * 2
// + 1 = 3. The two legend entries follow at 6 and 7.
TEST_F(TwoSeriesChart, AssistiveTechnologySeesBarsThenLegendEntries) {
    chart.setBarDescription([this](int s, int i) {
        return QStringLiteral("%1 %2 %3")
            .arg(chart.Series(s)->Title(), chart.Series(s)->Point(i).label)
            .arg(chart.Series(s)->Point(i).value);
    });
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->role(), QAccessible::Chart);
    ASSERT_EQ(tree->childCount(), 6 + 2);
    const QStringList names = {"done 甲 4", "open 甲 3", "done 乙 7", "open 乙 0",
                               "done 丙 2", "open 丙 5", "done",      "open"};
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface *item = tree->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(QAccessible::Name), names[i]) << i;
        EXPECT_EQ(item->role(), i < 6 ? QAccessible::Graphic : QAccessible::ListItem);
        EXPECT_EQ(tree->indexOfChild(item), i);
        EXPECT_EQ(item->parent(), tree);
        EXPECT_EQ(tree->child(i), item) << "made once";
        // An accessible rect is in screen coordinates, so it is mapped back to the chart before
        // testing for overlap.
        EXPECT_TRUE(chart.rect().intersects(
            QRect(chart.mapFromGlobal(item->rect().topLeft()), item->rect().size())));
    }
    EXPECT_TRUE(tree->child(0)->state().focused);
    EXPECT_FALSE(tree->child(1)->state().focused);
    EXPECT_EQ(tree->focusChild(), tree->child(0));
    // Fewer points: the tree shrinks and a child past its end says it is gone.
    QAccessibleInterface *last = tree->child(5);
    // Three bars and two legend entries remain. Index 4 becomes the "open" entry, which stays
    // although its series is empty, and index 5 no longer exists.
    chart.Series(1)->Clear();
    EXPECT_EQ(tree->childCount(), 3 + 2);
    EXPECT_EQ(tree->child(4)->text(QAccessible::Name), "open");
    // A client may still hold the old interface, so it has to answer that it is invalid rather
    // than describe another item.
    EXPECT_FALSE(last->isValid());
    EXPECT_EQ(tree->indexOfChild(last), -1);
}

TEST_F(TwoSeriesChart, PressActionsDoWhatClicksDo) {
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&chart);
    // A failed ASSERT leaves only this lambda, not the test; the counts checked afterwards then
    // fail as well.
    const auto press = [&](int child) {
        QAccessibleActionInterface *actions = tree->child(child)->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
    };
    // Child 3 is the bar (1,1) of height 0, and child 7 is legend entry 1, since the entries start
    // at 6.
    press(3);
    press(7);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(std::make_pair(clicks[0].series, clicks[0].index), std::make_pair(1, 1));
    EXPECT_EQ(marked(), std::make_pair(1, 1));
    EXPECT_EQ(legendHits, std::vector<int>{1});
}

TEST(ChartAccess, UndescribedBarsSayTheirLabelAndValue) {
    TChart chart;
    auto *series = new TBarSeries(&chart);
    series->Add(8760, QStringLiteral("清算"), Qt::red);
    chart.AddSeries(series);
    // With this style the legend lists points, so its entry reads the same as the bar: label,
    // full-width colon, grouped value.
    chart.Legend()->setLegendStyle(TLegendStyle::lsValues);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&chart);
    EXPECT_EQ(tree->child(0)->text(QAccessible::Name), QStringLiteral("清算：8,760"));
    EXPECT_EQ(tree->child(1)->text(QAccessible::Name), QStringLiteral("清算：8,760"));
    QLocale::setDefault(QLocale::c());
}

}  // namespace

namespace {

TEST_F(TwoSeriesChart, TheToggleShowsTheSeriesAsATableAndBack) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // One point is left in the first series against three in the second, so the row count must
    // come from the longer one.
    chart.Series(0)->Clear();
    chart.Series(0)->Add(8760, QStringLiteral("甲"), Qt::darkGreen);
    QToolButton *toggle = chart.tableToggle();
    const QString chartText = toggle->text();
    auto *table = chart.findChild<QTableWidget *>(QStringLiteral("SeriesTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->isVisible());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(chart.tableShown());
    EXPECT_TRUE(table->isVisible());
    EXPECT_FALSE(chart.findChild<QChartView *>()->isVisible());
    EXPECT_NE(toggle->text(), chartText);
    // A row per person, a column per series; the first series has one point left.
    ASSERT_EQ(table->rowCount(), 3);
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "open");
    EXPECT_EQ(table->verticalHeaderItem(2)->text(), "丙");
    EXPECT_EQ(table->item(0, 0)->text(), "8,760");
    // A series without a point in a row leaves the cell without an item, which keeps "no value"
    // apart from a value of 0.
    EXPECT_EQ(table->item(1, 0), nullptr);
    EXPECT_EQ(table->item(2, 1)->text(), "5");
    // It follows the series while shown.
    chart.Series(1)->Add(12, QStringLiteral("丁"), Qt::red);
    // No events are processed after Add, so the table has to follow the series at once.
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(3, 1)->text(), "12");

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(table->isVisible());
    EXPECT_TRUE(chart.findChild<QChartView *>()->isVisible());
    EXPECT_EQ(toggle->text(), chartText);
    QLocale::setDefault(QLocale::c());
}

}  // namespace
