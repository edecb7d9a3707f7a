/*
 * Checks the charts of both views through Qt's accessibility interface and through the keyboard. A
 * frame first shows its placeholder; the test then sets a reply, loads it and reads the names of
 * the chart's children, where the bars come first and the legend entries after them. Pressing a
 * child or using the keys must lead to the same host action as a mouse click, which is read from
 * the recorded calls.
 */
#include <QAccessible>
#include <QLocale>

#include "progress/ProgressUnitState.h"
#include "progress/qvProgressFrame.h"
#include "progress/qvZZJDZLFrame.h"
#include "tests/progress/FrameFixture.h"

namespace {

// The views' charts as assistive technology and the keyboard reach them.
class ChartAccess : public FrameFixture {
protected:
    // The locale has to be set before a chart composes its texts, since the grouping in "1,200"
    // comes from it. TearDown puts the C locale back for the tests that follow.
    void SetUp() override {
        FrameFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        service.reply("ProcessException", NumberedExceptionsXml(0));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        releaseFrameUnits();
        FrameFixture::TearDown();
    }
    // Returns a frame that still shows its placeholder; the test loads it itself. The chart gets
    // the focus because the key tests send their keys to it.
    template <typename Frame>
    std::unique_ptr<Frame> shownFrame() {
        auto frame = std::make_unique<Frame>();
        frame->resize(817, 600);
        frame->InitFrame(false);
        frame->show();
        frame->activateWindow();
        frame->Chart1->setFocus();
        QCoreApplication::processEvents();
        return frame;
    }
    static QString name(TChart *chart, int child) {
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(chart)->child(child);
        return item ? item->text(QAccessible::Name) : QStringLiteral("<none>");
    }
    static void press(TChart *chart, int child) {
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(chart)->child(child);
        ASSERT_NE(item, nullptr);
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
};

TEST_F(ChartAccess, StageBarsAndEntriesSayCountAndShareAndActAsClicks) {
    auto frame = shownFrame<TFrameProgress>();
    TChart *chart = frame->Chart1;
    EXPECT_EQ(name(chart, 2), "清算：示例高度，尚未加载");  // the placeholder has no "异常"
    // 1200 sets at stage 3, and the resize adds 9800 at stage 7: 1200 of 11000 is 10.9%, spoken as
    // 11%, and 9800 is 89%.
    std::vector<int> stages(1200, 3);
    stages.resize(11000, 7);
    service.reply("ProcessOverview", StagesOverviewXml(stages));
    frame->LoadProgress();

    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(chart);
    EXPECT_EQ(tree->text(QAccessible::Name), "做账进度");
    // Eight bars and then eight legend entries, so entry n is child 8 + n.
    ASSERT_EQ(tree->childCount(), 8 + 8);
    EXPECT_EQ(name(chart, 3), "清算：1,200 个账套，占 11%");
    EXPECT_EQ(name(chart, 7), "估值表确认：9,800 个账套，占 89%");
    EXPECT_EQ(name(chart, 8), "异常：0 个账套，占 0%");
    EXPECT_EQ(name(chart, 8 + 3), name(chart, 3));

    press(chart, 3);
    press(chart, 8 + 2);
    // Home goes to bar 0, three steps right to bar 3, and Return clicks it.
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return})
        QTest::keyClick(chart, key);
    const auto &calls = HostActionCalls();
    ASSERT_EQ(calls.size(), 3u);
    ExpectBarHandOver(calls[0], "Zzjdjk", 3, progressUnit().ViewDate, "<null>");
    EXPECT_EQ(calls[1].record.IntValue2, 2);
    ExpectBarHandOver(calls[2], "Zzjdjk", 3, progressUnit().ViewDate, "<null>");
}

TEST_F(ChartAccess, OverviewBarsNameThePersonAndTheSeries) {
    auto frame = shownFrame<TFrameZZJDZL>();
    TChart *chart = frame->Chart1;
    EXPECT_EQ(name(chart, 1), "未完成数：示例高度，尚未加载");
    service.reply("ZZJDZL_Chart_List",
                  RowsetXml({{"vc_name", RsType::Text},
                             {"ywc", RsType::Integer},
                             {"wwc", RsType::Integer},
                             {"fzr", RsType::Text}},
                            {{Variant("张伟"), Variant(3), Variant(6), Variant("zw")},
                             {Variant("王敏"), Variant(2), Variant(5), Variant("wm")}}));
    frame->LoadOverview();

    // Person by person, finished before unfinished, then the two series.
    EXPECT_EQ(name(chart, 2), "王敏 · 已完成数：2 个账套，占 13%");
    EXPECT_EQ(name(chart, 3), "王敏 · 未完成数：5 个账套，占 31%");
    EXPECT_EQ(name(chart, 5), "未完成数：11 个账套，占 69%");
    EXPECT_EQ(name(chart, 6), "<none>");

    press(chart, 2);
    // End stops at the last bar, the second person's unfinished one, and does not go on to the
    // legend entries; hence series index 1.
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Enter})
        QTest::keyClick(chart, key);
    const auto &calls = HostActionCalls();
    ASSERT_EQ(calls.size(), 2u);
    ExpectBarHandOver(calls[0], "ZZJDZL", 1, zzjdzlUnit().ViewDate, "wm");
    ExpectBarHandOver(calls[1], "ZZJDZL", 1, zzjdzlUnit().ViewDate, "wm", /*seriesIndex=*/1);
}

}  // namespace
