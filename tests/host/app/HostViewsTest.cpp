// The host's views behind the charts: which list a click asks for, one window per list, the
// background load with its busy mark, and a reload that keeps the user's place.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTranslator>
#include <numeric>

#include "host/app/HostViewRequest.h"
#include "host/app/HostViewWindow.h"
#include "host/app/HostViews.h"
#include "hostapi/core/InstallPaths.h"
#include "listframe/BaseListFrame.h"
#include "platform/data/OleDate.h"
#include "platform/widgets/DBGridEh.h"
#include "tests/support/FakeBusinessService.h"

namespace {

// An OLE day number, counted in whole days from 1899-12-30. Keys and parameters carry it as the
// bare number, titles show it as a calendar date.
constexpr std::int32_t kDay = 46013;  // 2025-12-22

// The position matters: label 0 is the exception bar, which maps to stage -1, and the labels after
// it sit at the index that equals their stage code, so "清算" at index 3 is stage 3.
const QStringList kLoadedLabels = {"异常",     "未开始",     "读文件", "清算",
                                   "生成凭证", "生成估值表", "对账",   "估值表确认"};
// Without the exception label each index is one lower than its stage code, so index 3 here is
// "生成凭证", stage 4.
const QStringList kPlaceholderLabels = kLoadedLabels.mid(1);

TEST(HostViewRequest, AClickAsksForTheListOfItsBar) {
    struct Case {
        const char *action;
        int series;
        int index;
        const char *key;
        QStringList labels;
        std::optional<QString> expected;  // the key, nothing when no view opens
    };
    // With stage labels the label at the index decides; with an empty list the index itself is
    // taken as the stage, so 7 gives stage 7. Index 8 lies one past the eight labels and gives
    // nothing. In the person chart series 0 ends in finished 1 and series 1 in finished 0, and an
    // empty person key opens no view.
    const std::vector<Case> cases = {
        {"Zzjdjk", 0, 0, nullptr, kLoadedLabels, "stage:46013:-1"},
        {"Zzjdjk", 0, 3, nullptr, kLoadedLabels, "stage:46013:3"},
        // The placeholder chart has no exception bar: its fourth bar is stage 4.
        {"Zzjdjk", 0, 3, nullptr, kPlaceholderLabels, "stage:46013:4"},
        {"Zzjdjk", 0, 7, nullptr, {}, "stage:46013:7"},
        {"Zzjdjk", 0, 8, nullptr, kLoadedLabels, std::nullopt},
        {"Zzjdjk", 0, -1, nullptr, {}, std::nullopt},
        {"Zzjdjk", 0, 0, nullptr, {"其他"}, std::nullopt},
        {"ZZJDZL", 0, 1, "fzr02", {"张伟", "王敏"}, "person:46013:1:fzr02"},
        {"ZZJDZL", 1, 1, "fzr02", {"张伟", "王敏"}, "person:46013:0:fzr02"},
        {"ZZJDZL", 0, 0, "", {"无"}, std::nullopt},
        {"Other", 0, 0, nullptr, kLoadedLabels, std::nullopt},
        {nullptr, 0, 0, nullptr, kLoadedLabels, std::nullopt},
    };
    for (const Case &c : cases) {
        SwitchRec record;
        record.IntValue1 = c.series;
        record.IntValue2 = c.index;
        record.DateValue = kDay + 0.75;  // the time of day does not matter
        record.StrValue1 = c.key;
        const auto request = HostViewRequestFor(c.action, record, c.labels);
        SCOPED_TRACE(testing::Message() << (c.action ? c.action : "null") << " " << c.index);
        // This has to be an ASSERT: the comparison below dereferences c.expected, which is valid
        // only when both optionals agree that there is a value.
        ASSERT_EQ(request.has_value(), c.expected.has_value());
        if (request) {
            EXPECT_EQ(request->key(), *c.expected);
        }
    }
    // Series 1 and index 1 pick the unfinished bar of the second label, which is where "王敏" and
    // "未完成" in the title come from. The key carries quotes on purpose.
    SwitchRec record;
    record.IntValue1 = 1;
    record.IntValue2 = 1;
    record.DateValue = kDay;
    record.StrValue1 = "fzr02\" x=\"";
    const auto person = HostViewRequestFor("ZZJDZL", record, {"张伟", "王敏"});
    ASSERT_TRUE(person);
    EXPECT_EQ(person->title(), "王敏 · 未完成 · 2025-12-22");
    // The key is outside input: escaped, never an attribute of its own.
    EXPECT_EQ(person->param(),
              "<Param Ywrq=\"46013\" Fzr=\"fzr02&quot; x=&quot;\" Finished=\"0\"/>");
}

// In English the chart's labels are the translated captions; the host knows them too.
TEST(HostViewRequest, TranslatedLabelsFindTheirStage) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral("qvworkprogress_en"),
                             QString::fromStdString(InstallFolder(InstallKind::Translations))));
    QCoreApplication::installTranslator(&english);
    SwitchRec record;
    // Index 3 of the full list is "Clearing", stage 3. Further down, index 0 of the list without
    // its first label is "Not started", stage 1; an index taken as it stands would have given 0.
    record.IntValue2 = 3;
    record.DateValue = kDay;
    const QStringList loaded = {"Exception", "Not started", "Reading files", "Clearing"};
    const auto stage = HostViewRequestFor("Zzjdjk", record, loaded);
    record.IntValue2 = 0;
    const auto placeholder = HostViewRequestFor("Zzjdjk", record, loaded.mid(1));
    // Read while the translator is still installed, because the expected caption is the English
    // one. The optional is tested here since its ASSERT comes only after the translator is
    // removed.
    const QString title = stage ? stage->title() : QString();
    QCoreApplication::removeTranslator(&english);
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->key(), "stage:46013:3");
    EXPECT_EQ(title, "Clearing · 2025-12-22");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->key(), "stage:46013:1") << "the labels decide, not the index";
}

// Builds the reply the fake service gives for a stage list, one row per key in the given order, so
// a row's record number is its place in keys counted from 1.
std::string stageRows(const std::vector<std::int64_t> &keys) {
    std::vector<std::vector<Variant>> rows;
    for (const std::int64_t key : keys)
        rows.push_back({Variant(key), Variant("账套" + std::to_string(key)), Variant("张伟"),
                        Variant(std::int64_t{3}), Variant(std::int64_t{0}), Variant::null()});
    // The values of a row match these columns by position; both lists have six entries and must be
    // changed together.
    return RowsetXml({{"l_ztbh", RsType::Integer},
                      {"vc_name", RsType::Text},
                      {"vc_fzrmc", RsType::Text},
                      {"l_type", RsType::Integer},
                      {"l_exceptions", RsType::Integer},
                      {"VC_LLR", RsType::Text}},
                     rows);
}

// Each test makes its HostViews as a local with a pointer to owner, so the views go before owner
// and service do.
class HostViewsTest : public ::testing::Test {
protected:
    HostViewRequest stage(int code) const {
        HostViewRequest request;
        request.day = kDay;
        request.stage = code;
        return request;
    }
    // Waits at most ten seconds. loading() is asked again after each wait of up to 50 ms, so a
    // load that finished before the spy was connected is not missed, and a window that is not
    // loading returns true at once.
    static bool waitForLoad(HostViewWindow *window) {
        QSignalSpy applied(window, &HostViewWindow::loadApplied);
        const QDeadlineTimer limit(10000);
        while (window->loading() && !limit.hasExpired())
            applied.wait(50);
        return !window->loading();
    }
    // Finds the label by its object name and uses it unchecked, so the window must already have
    // its ViewStatus label.
    static QString status(HostViewWindow *window) {
        return window->findChild<QLabel *>(QStringLiteral("ViewStatus"))->text();
    }

    FakeBusinessService service;
    QWidget owner;
};

TEST_F(HostViewsTest, OpensAtOnceLoadsInTheBackgroundAndBringsTheSameListForward) {
    ReplyGate gate;
    // The gate holds the reply back, which keeps the window in its loading state for as long as
    // the checks need. It has to be registered before open(), where the load starts.
    service.on("Stage_Account_List", gate.hold(Replying(stageRows({3, 5, 8}))));
    HostViews views(&owner);
    HostViewWindow *window = views.open(stage(3));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "清算 · 2025-12-22 - qvhost");
    // Waits until the background call has reached the gate; from here to gate.open() the load
    // cannot finish.
    ASSERT_TRUE(gate.awaitWaiting(1));
    EXPECT_TRUE(window->loading());
    EXPECT_TRUE(window->findChild<QProgressBar *>(QStringLiteral("ViewBusy"))->isVisible());
    EXPECT_EQ(status(window), "正在加载…");
    // -1 stands for no list yet, as distinct from a loaded list with 0 rows.
    EXPECT_EQ(window->recordCount(), -1);

    EXPECT_EQ(views.open(stage(3)), window) << "a repeated click brings the open view forward";
    gate.open();
    ASSERT_TRUE(waitForLoad(window));
    EXPECT_EQ(window->recordCount(), 3);
    EXPECT_TRUE(status(window).startsWith("共 3 个账套 · 更新于 ")) << status(window).toStdString();
    const auto *counts = window->findChild<QLabel *>(QStringLiteral("CountsLabel"));
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->text(), window->frame()->CountsText());
    EXPECT_TRUE(counts->text().startsWith("共 3 条")) << counts->text().toStdString();
    EXPECT_FALSE(window->findChild<QProgressBar *>(QStringLiteral("ViewBusy"))->isVisible());
    // One call in all, although open() ran twice for stage 3: the repeated click started no second
    // load.
    const auto calls = service.callsOf("Stage_Account_List");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].request.text, "<Param Ywrq=\"46013\" Stage=\"3\"/>");

    HostViewWindow *other = views.open(stage(-1));
    EXPECT_NE(other, window);
    EXPECT_EQ(views.windows().size(), 2u);
}

TEST_F(HostViewsTest, AFailedReloadKeepsTheRowsAndSaysSoWithTheTimeOfTheLastLoad) {
    service.reply("Stage_Account_List", stageRows({1, 2}));
    HostViews views(&owner);
    HostViewWindow *window = views.open(stage(1));
    ASSERT_TRUE(waitForLoad(window));
    // Kept to show that the failed reload only appends to this text, so the time in it stays that
    // of the load that worked.
    const QString loaded = status(window);
    service.fail("Stage_Account_List", "数据库已断开");
    window->reload();
    ASSERT_TRUE(waitForLoad(window));
    EXPECT_EQ(window->recordCount(), 2);
    EXPECT_EQ(status(window), loaded + " · 加载失败");
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("ViewStatus"))->toolTip(), "数据库已断开");
}

// A reload keeps the current record and the top row while they are still there; a current
// record that went leaves the cursor where the frame's reload leaves it, in range.
TEST_F(HostViewsTest, AReloadKeepsTheCurrentRecordAndTheTopRow) {
    // Keys 1 to 300 in order, so at first a key equals its record number.
    std::vector<std::int64_t> keys(300);
    std::iota(keys.begin(), keys.end(), 1);
    service.reply("Stage_Account_List", stageRows(keys));
    HostViews views(&owner);
    HostViewWindow *window = views.open(stage(2));
    ASSERT_TRUE(waitForLoad(window));
    TBaseListFrame *frame = window->frame();
    TDBGridEh *grid = frame->DBGridEh1();
    // The current record 125 is five rows below the top row 120, so more than five rows must fit
    // for both to be in view.
    ASSERT_GT(grid->VisibleRowCount(), 5);
    TDataSet *data = frame->dsData()->DataSet();
    data->setRecNo(125);
    grid->setTopRecNo(120);
    ASSERT_EQ(grid->TopRecNo(), 120);

    struct Case {
        const char *what;
        std::int64_t firstKept;  // the reply holds the keys from this one on
        std::int64_t current;    // the current key after the reload
        std::int64_t topKey;     // the key of the top row after the reload
    };
    // The cases build on each other: the second reload starts from the cursor and top row the
    // first one left, again keys 125 and 120.
    for (const Case &c : {Case{"twenty rows above went", 21, 125, 120},
                          Case{"the top row went too", 123, 125, 125 - 2}}) {
        SCOPED_TRACE(c.what);
        // Key k sits at index k - 1, so the range starts with firstKept itself.
        service.reply("Stage_Account_List", stageRows(std::vector<std::int64_t>(
                                                keys.begin() + c.firstKept - 1, keys.end())));
        window->reload();
        ASSERT_TRUE(waitForLoad(window));
        // Fetched again after the reload instead of using the pointer from before it.
        data = frame->dsData()->DataSet();
        EXPECT_EQ(frame->GetNodeID(), Variant(c.current));
        // With keys from 21 on, key 120 becomes record 120 - 21 + 1 = 100.
        const std::int64_t topKey = c.topKey - c.firstKept + 1;  // its record number
        if (c.firstKept <= 120) {
            EXPECT_EQ(grid->TopRecNo(), topKey);
        } else {
            // The old top is gone: the grid stays where it was, the current row in view.
            EXPECT_LE(grid->TopRecNo(), data->RecNo());
            // Together with the line before, the current record lies within the visible rows, from
            // the top row up to but not including top plus row count.
            EXPECT_GT(grid->TopRecNo() + grid->VisibleRowCount(), data->RecNo());
        }
    }
}

}  // namespace
