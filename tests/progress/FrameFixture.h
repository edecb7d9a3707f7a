#pragma once

// What a progress view needs of its host, for tests: a settings block with the host's colours,
// a business service, a message box that records, and FindActionCallBack (exported by the
// test executable).

#include <gtest/gtest.h>

#include <QChartView>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "context/SharedSettings.h"
#include "context/SwitchRec.h"
#include "hostapi/qvLib.h"
#include "platform/chart/Chart.h"
#include "platform/data/OleDate.h"
#include "progress/BackgroundWorker.h"
#include "progress/ProgressFrameBase.h"
#include "progress/ProgressUnitState.h"
#include "tests/support/FakeBusinessService.h"
#include "tests/support/HostBlock.h"

// One call of the test host's FindActionCallBack, with its texts copied.
struct HostActionCall {
    std::string action;
    std::string kind;
    std::int32_t flag;
    SwitchRec record;
    std::string key;  // StrValue1 as text; "<null>" for a null pointer
    bool otherTextsNull;
};
std::vector<HostActionCall> &HostActionCalls();

// A bar click's hand-over: a "Valuate" of `action` for value `valueIndex` on `viewDate`, with
// `key` as its only text; `seriesIndex` the clicked series (the overview's finished or unfinished).
inline void ExpectBarHandOver(const HostActionCall &call, const std::string &action, int valueIndex,
                              double viewDate, const std::string &key, int seriesIndex = 0) {
    EXPECT_EQ(call.action, action);
    EXPECT_EQ(call.kind, "Valuate");
    EXPECT_EQ(call.flag, 1);
    EXPECT_EQ(call.record.IntValue1, seriesIndex);
    EXPECT_EQ(call.record.IntValue2, valueIndex);
    EXPECT_EQ(call.record.DateValue, viewDate);
    EXPECT_EQ(call.key, key);
    EXPECT_TRUE(call.otherTextsNull);
}

struct ShownMessage {
    std::string text;
    std::string caption;
    int flags;
};

inline constexpr std::uint32_t kHostPanelColor = 0x00E0D0C0;

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        handle = UniqueApplicationHandle();
        host = std::make_unique<HostBlock>(handle);
        host->block().PanelBackColor = kHostPanelColor;
        OpenSharedSettings(handle);
        databaseNow = *encodeOleDate({2024, 3, 1, 15, 30, 0, 0});
        service.reply("Get_Database_Date", DatabaseDateXml(databaseNow));
        service.reply("Get_Account_SysParam", SysParamXml("5"));
        SetMsgBoxHook([this](const std::string &text, const std::string &caption, int flags) {
            messages.push_back({text, caption, flags});
        });
        HostActionCalls().clear();
    }
    void TearDown() override {
        EXPECT_TRUE(waitForWorkers()) << "a background load did not end";
        SetMsgBoxHook({});
        CloseSharedSettings();
        host.reset();
    }

    // Runs the event loop until `frame`'s background load has handed over (at most 10 s, which
    // only a hung worker reaches). The hand-over is what a test of the loaded frame starts from.
    static bool waitForHandOver(TProgressFrameBase *frame) {
        return waitForSignal(frame, &TProgressFrameBase::backgroundLoadApplied);
    }
    // Until a timed or clicked reload has ended, its messages shown (at most 10 s).
    static bool waitForReload(TProgressFrameBase *frame) {
        return waitForSignal(frame, &TProgressFrameBase::reloadFinished);
    }
    static bool waitForSignal(TProgressFrameBase *frame, void (TProgressFrameBase::*signal)(bool)) {
        QSignalSpy emitted(frame, signal);
        const QDeadlineTimer limit(10000);
        while (emitted.isEmpty() && !limit.hasExpired())
            emitted.wait(50);
        return !emitted.isEmpty();
    }
    // Until every worker has ended and its object is gone (at most 10 s).
    static bool waitForWorkers() {
        const QDeadlineTimer limit(10000);
        while (TBackgroundWorker::liveCount() > 0 && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return TBackgroundWorker::liveCount() == 0;
    }

    // The business date the host's clock gives (no INI step).
    double businessDate() const { return *encodeOleDate({2024, 3, 1}); }

    static void clickBar(TChart *chart, int seriesIndex, int valueIndex) {
        const QRect bar = chart->PointRect(seriesIndex, valueIndex);
        ASSERT_FALSE(bar.isEmpty()) << seriesIndex << "/" << valueIndex;
        QWidget *viewport = chart->findChild<QChartView *>()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(chart, bar.center()));
    }

    std::int64_t handle = 0;
    std::unique_ptr<HostBlock> host;
    FakeBusinessService service;
    double databaseNow = 0;
    std::vector<ShownMessage> messages;
};

// One frame of type Frame, made at `frameSize` and loaded in the background before each test;
// the tests count the frame's own requests, not the background load's.
template <class Frame>
class LoadedFrameFixture : public FrameFixture {
protected:
    explicit LoadedFrameFixture(QSize size) : frameSize(size) {}

    // What the background load meets (replies, hooks), set before the frame is made.
    virtual void prepareLoad() {}

    void SetUp() override {
        FrameFixture::SetUp();
        prepareLoad();
        if (HasFatalFailure())
            return;
        frame = std::make_unique<Frame>();
        frame->resize(frameSize);
        frame->InitFrame(true);
        ASSERT_TRUE(waitForHandOver(frame.get()));
        service.calls.clear();
    }
    void TearDown() override {
        frame.reset();
        releaseFrameUnits();
        FrameFixture::TearDown();
    }

    const QSize frameSize;
    std::unique_ptr<Frame> frame;
};

// A "ProcessException" reply: rows of l_ztbh, l_errCode, vc_error, vc_name, vc_source,
// vc_exception.
inline std::string ExceptionsXml(std::vector<std::vector<Variant>> rows) {
    return RowsetXml({{"l_ztbh", RsType::Integer},
                      {"l_errCode", RsType::Integer},
                      {"vc_error", RsType::Text},
                      {"vc_name", RsType::Text},
                      {"vc_source", RsType::Text},
                      {"vc_exception", RsType::Text}},
                     std::move(rows));
}

// An overview reply of account sets 1, 2, ... at the given stages.
inline std::string StagesOverviewXml(const std::vector<int> &stages) {
    std::vector<std::vector<Variant>> rows;
    int ztbh = 1;
    for (int stage : stages)
        rows.push_back({Variant(ztbh++), Variant("账套"), Variant(stage)});
    return RowsetXml(
        {{"l_ztbh", RsType::Integer}, {"vc_name", RsType::Text}, {"l_type", RsType::Integer}},
        rows);
}

// An exception reply of `count` exceptions, one per account set, codes from -90001 down.
inline std::string NumberedExceptionsXml(int count) {
    std::vector<std::vector<Variant>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({Variant(i + 1), Variant(-90001 - i), Variant("错误"), Variant("账套"),
                        Variant("GZ"), Variant("估值表未生成")});
    return ExceptionsXml(rows);
}
