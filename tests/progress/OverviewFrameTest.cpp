/*
 * Drives a loaded overview frame with canned ZZJDZL_Chart_List replies and checks what its chart
 * shows and what its bars send when clicked. A test sets a reply, calls LoadOverview and then
 * reads two series and a list of person keys that share one index. Clicks go from a bar through
 * that index to a key, and end up in HostActionCalls. The fixture's background load runs before
 * any such reply is set, so each test starts from the placeholder chart.
 */
#include <QLabel>

#include "context/HostColor.h"
#include "listframe/BaseListFrame.h"
#include "platform/data/Exceptions.h"
#include "progress/ProgressUnitState.h"
#include "progress/qvZZJDZLFrame.h"
#include "tests/progress/FrameFixture.h"

namespace {

struct Person {
    const char *name;
    // The counts are Variants so that a test can also send text where a number belongs.
    Variant finished;
    Variant unfinished;
    const char *key;
};

// countType applies to both count columns. An empty list still gives a reply with its four
// columns, only without rows.
std::string overviewXml(const std::vector<Person> &people, RsType countType = RsType::Integer) {
    std::vector<std::vector<Variant>> rows;
    for (const Person &p : people)
        rows.push_back({Variant(p.name), p.finished, p.unfinished, Variant(p.key)});
    return RowsetXml(
        {{"vc_name", RsType::Text}, {"ywc", countType}, {"wwc", countType}, {"fzr", RsType::Text}},
        rows);
}

class OverviewFrame : public LoadedFrameFixture<TFrameZZJDZL> {
protected:
    OverviewFrame() : LoadedFrameFixture({817, 500}) {}
    // Needed before clickBar, which requires a bar with a non-empty rectangle. Tests that only
    // read the series do without it.
    void showFrame() {
        frame->show();
        QCoreApplication::processEvents();
    }
};

// Host colours keep red in the lowest byte: 0x000000FF is full red, 0x00008000 is green at 128.
const QColor kGreen = HostColorToQColor(0x00008000);
const QColor kRed = HostColorToQColor(0x000000FF);

}  // namespace

TEST_F(OverviewFrame, StartsWithTwoPlaceholderBarsWhoseClicksDoNothing) {
    TChart *chart = frame->Chart1;
    ASSERT_EQ(chart->SeriesCount(), 2);
    const TBarSeries *finished = chart->Series(0);
    const TBarSeries *unfinished = chart->Series(1);
    EXPECT_EQ(finished->Title(), "已完成数");
    EXPECT_EQ(unfinished->Title(), "未完成数");
    EXPECT_EQ(finished->SeriesColor(), kGreen);
    EXPECT_EQ(unfinished->SeriesColor(), kRed);
    EXPECT_TRUE(finished->MarksVisible());
    ASSERT_EQ(finished->Count(), 1);
    ASSERT_EQ(unfinished->Count(), 1);
    EXPECT_EQ(finished->Point(0).value, 1);
    EXPECT_EQ(unfinished->Point(0).value, 10);
    EXPECT_EQ(finished->Point(0).label, "无");
    EXPECT_EQ(unfinished->Point(0).label, "无");
    EXPECT_EQ(unfinished->Point(0).color, kRed);

    TChartLegend *legend = chart->Legend();
    EXPECT_EQ(legend->LegendStyle(), TLegendStyle::lsSeries);
    ASSERT_EQ(legend->EntryCount(), 2);
    EXPECT_EQ(legend->Entry(0).text, "已完成数");
    EXPECT_EQ(legend->Entry(1).text, "未完成数");

    EXPECT_EQ(frame->Label1->text(), " 做账进度总览");
    // With placeholder bars the key list exists but is empty, so index 0 finds no key and the
    // clicks below hand nothing over.
    ASSERT_NE(frame->personKeys(), nullptr);
    EXPECT_TRUE(frame->personKeys()->isEmpty());

    showFrame();
    // Checked after showing, because the children of a frame not yet shown count as hidden too.
    EXPECT_TRUE(frame->DataFrame->isHidden());
    EXPECT_EQ(frame->pnl_left->geometry().bottom(), frame->rect().bottom())
        << "the chart panel fills the frame under the title bar";
    clickBar(chart, 0, 0);
    clickBar(chart, 1, 0);
    EXPECT_TRUE(HostActionCalls().empty());
}

TEST_F(OverviewFrame, EachPersonGetsAPairOfBarsAndBothSendThatPersonsKey) {
    service.reply("ZZJDZL_Chart_List",
                  overviewXml({{"张伟", 3, 6, "zw"}, {"王敏", 2, 5, "wm"}, {"李涛", 5, 1, "lt"}}));
    frame->LoadOverview();
    TChart *chart = frame->Chart1;
    ASSERT_EQ(chart->SeriesCount(), 2);
    const TBarSeries *finished = chart->Series(0);
    const TBarSeries *unfinished = chart->Series(1);
    ASSERT_EQ(finished->Count(), 3);
    ASSERT_EQ(unfinished->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(finished->Point(i).label, unfinished->Point(i).label);
    EXPECT_EQ(finished->Point(1).label, "王敏");
    EXPECT_EQ(finished->Point(1).value, 2);
    EXPECT_EQ(unfinished->Point(2).value, 1);
    EXPECT_EQ(finished->Point(2).color, kGreen);
    EXPECT_EQ(unfinished->Point(2).color, kRed);
    // Keys stand in reply order, the same order as the points of both series.
    EXPECT_EQ(*frame->personKeys(), (QStringList{"zw", "wm", "lt"}));
    // 45352 is 1 March 2024 as a day number, without the 15:30 of the database time. The fixture
    // cleared the background load's calls, so entry 0 is this test's own request.
    EXPECT_EQ(service.callsOf("ZZJDZL_Chart_List").at(0).request.text, "<Param Ywrq=\"45352\" />");

    showFrame();
    clickBar(chart, 0, 1);
    clickBar(chart, 1, 1);
    const auto &calls = HostActionCalls();
    ASSERT_EQ(calls.size(), 2u);
    // Both bars of person 1 send value index 1 and the key "wm"; only the series index, 0 or 1,
    // tells them apart.
    ExpectBarHandOver(calls[0], "ZZJDZL", 1, zzjdzlUnit().ViewDate, "wm", 0);
    ExpectBarHandOver(calls[1], "ZZJDZL", 1, zzjdzlUnit().ViewDate, "wm", 1);
}

TEST_F(OverviewFrame, EqualNamesKeepTheirOwnKeys) {
    service.reply("ZZJDZL_Chart_List", overviewXml({{"张伟", 1, 1, "zw1"}, {"张伟", 4, 2, "zw2"}}));
    frame->LoadOverview();
    ASSERT_EQ(frame->Chart1->Series(0)->Count(), 2);
    showFrame();
    // The second bar must give "zw2" and the first "zw1". A lookup by label would give the same
    // key for both.
    clickBar(frame->Chart1, 0, 1);
    clickBar(frame->Chart1, 1, 0);
    const auto &calls = HostActionCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].key, "zw2");
    EXPECT_EQ(calls[1].key, "zw1");
}

TEST_F(OverviewFrame, NoRecordsGiveAnEmptyChartThatSendsNothing) {
    service.reply("ZZJDZL_Chart_List", overviewXml({}));
    frame->LoadOverview();
    ASSERT_EQ(frame->Chart1->SeriesCount(), 2);
    EXPECT_EQ(frame->Chart1->Series(0)->Count(), 0);
    EXPECT_EQ(frame->Chart1->Series(1)->Count(), 0);
    EXPECT_EQ(frame->Chart1->Legend()->EntryCount(), 2);
    // The handler is called directly, as an empty chart has no bar to click. Index 0 is already
    // past the end of the key list.
    frame->Chart1ClickSeries(frame->Chart1, frame->Chart1->Series(0), 0, Qt::LeftButton, {}, 0, 0);
    EXPECT_TRUE(HostActionCalls().empty());
}

TEST_F(OverviewFrame, AFailedRequestShowsItsTextAndKeepsTheChart) {
    service.reply("ZZJDZL_Chart_List", overviewXml({{"张伟", 3, 6, "zw"}}));
    frame->LoadOverview();
    // The first load succeeded, so there is a real chart to keep. The failed one must leave bars
    // and keys alike untouched, or a click would send the wrong person.
    service.fail("ZZJDZL_Chart_List", "负责人表不存在");
    frame->LoadOverview();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "负责人表不存在");
    EXPECT_EQ(messages[0].caption, "查询做账进度");
    EXPECT_EQ(messages[0].flags, 48);
    ASSERT_EQ(frame->Chart1->SeriesCount(), 2);
    EXPECT_EQ(frame->Chart1->Series(0)->Point(0).label, "张伟");
    EXPECT_EQ(*frame->personKeys(), QStringList{"zw"});
}

// A count that is no number: the build fails before the series are shown, and says why.
TEST_F(OverviewFrame, ACountThatIsNoNumberFailsTheBuildWithAnEmptyChart) {
    // Text columns let both counts arrive as strings. "3" can be read as a number, "很多" cannot, so
    // the error comes from the conversion and not from the request.
    service.reply("ZZJDZL_Chart_List",
                  overviewXml({{"张伟", Variant("3"), Variant("很多"), "zw"}}, RsType::Text));
    EXPECT_THROW(frame->LoadOverview(), EVariantError);
    // Unlike after a failed request, the earlier chart is gone: even the two placeholder series
    // have been removed.
    EXPECT_EQ(frame->Chart1->SeriesCount(), 0);
    EXPECT_TRUE(frame->Chart1->findChildren<TBarSeries *>().isEmpty()) << "no stray series";
}
