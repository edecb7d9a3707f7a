// Frames destroyed while their background load runs, at every point of it, and the module's
// unload waiting for its workers. The rounds default to a number CI runs under the sanitizers;
// scripts/stress asks for many more through QV_STRESS_ROUNDS.

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <random>
#include <thread>

#include "progress/ProgressUnitState.h"
#include "progress/qvProgressFrame.h"
#include "progress/qvZZJDZLFrame.h"
#include "tests/progress/FrameFixture.h"

namespace {

int stressRounds() {
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("QV_STRESS_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 200;
}

std::string overviewXml(int rows) {
    std::vector<std::vector<Variant>> values;
    for (int i = 0; i < rows; ++i)
        values.push_back({Variant(i + 1), Variant(i % 9 - 1)});
    return RowsetXml({{"l_ztbh", RsType::Integer}, {"l_type", RsType::Integer}}, values);
}

// A reply after a pause of 0 to `maxMicros` microseconds, different for every call.
FakeBusinessService::Handler slowly(std::string xml, int maxMicros) {
    auto calls = std::make_shared<std::atomic<unsigned>>(0);
    return [xml = std::move(xml), maxMicros, calls](const BusinessRequest &, std::string &reply,
                                                    std::string &) {
        std::minstd_rand pause(calls->fetch_add(1) + 1);
        std::this_thread::sleep_for(std::chrono::microseconds(pause() % (maxMicros + 1)));
        reply = xml;
        return 0;
    };
}

class WorkerStress : public FrameFixture {
protected:
    void TearDown() override {
        FrameFixture::TearDown();
        releaseFrameUnits();
    }
};

}  // namespace

// Every round destroys its frame at a random point: before the worker's first request, while
// it waits for the service, while its hand-over is queued, or after it. No hand-over may reach
// a destroyed frame (the sanitizers see any touch) and nothing may wait for anything else.
TEST_F(WorkerStress, FramesDestroyedWhileTheirWorkersRun) {
    service.on("ProcessOverview", slowly(overviewXml(20), 1500));
    service.on("ProcessException", slowly(ExceptionsXml({}), 1500));
    service.on("ZZJDZL_Chart_List",
               slowly(RowsetXml({{"vc_name", RsType::Text},
                                 {"ywc", RsType::Integer},
                                 {"wwc", RsType::Integer},
                                 {"fzr", RsType::Text}},
                                {{Variant("张伟"), Variant(1), Variant(2), Variant("zw")}}),
                      1500));
    std::minstd_rand random(20261224);
    const int rounds = stressRounds();
    int handedOver = 0;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<TProgressFrameBase> frame;
        if (random() % 2)
            frame = std::make_unique<TFrameProgress>();
        else
            frame = std::make_unique<TFrameZZJDZL>();
        frame->InitFrame(true);
        QObject::connect(frame.get(), &TProgressFrameBase::backgroundLoadApplied,
                         [&handedOver] { ++handedOver; });
        const int waitMicros = static_cast<int>(random() % 4000);
        QElapsedTimer waited;
        waited.start();
        const bool runEvents = random() % 2;
        while (waited.nsecsElapsed() < waitMicros * 1000LL) {
            if (runEvents)
                QCoreApplication::processEvents();
            else
                std::this_thread::yield();
        }
        frame.reset();
        // Now and then the frames go in a burst, several workers still running.
        if (round % 16 == 15) {
            ASSERT_TRUE(waitForWorkers()) << "round " << round;
        }
    }
    ASSERT_TRUE(waitForWorkers());
    // The rounds cover both sides: some frames lived to see their data, some did not.
    if (rounds >= 200) {
        EXPECT_GT(handedOver, 0);
        EXPECT_LT(handedOver, rounds);
    }
    EXPECT_TRUE(messages.empty());
}

// The module's unload: a worker held in the service is waited for; one still held at the limit
// is reported and kept, not abandoned, while those that ended are deleted.
TEST_F(WorkerStress, StoppingAllWorkersWaitsForThemWithinTheLimit) {
    ReplyGate gate;
    service.on("ProcessOverview", gate.hold(Replying(overviewXml(3))));
    service.reply("ProcessException", ExceptionsXml({}));
    service.reply("ZZJDZL_Chart_List", RowsetXml({{"vc_name", RsType::Text}}, {}));
    auto held = std::make_unique<TFrameProgress>();
    held->InitFrame(true);
    auto done = std::make_unique<TFrameZZJDZL>();
    done->InitFrame(true);
    ASSERT_TRUE(gate.awaitWaiting(1));
    ASSERT_TRUE(waitForHandOver(done.get()));

    EXPECT_FALSE(TBackgroundWorker::stopAll(std::chrono::milliseconds(50)));
    EXPECT_EQ(TBackgroundWorker::liveCount(), 1) << "the one that ended is deleted";

    // Opened from another thread while this one waits, as a slow reply would come.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.open();
    });
    EXPECT_TRUE(TBackgroundWorker::stopAll(std::chrono::seconds(10)));
    opener.join();
    EXPECT_EQ(TBackgroundWorker::liveCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(progressUnit().OverviewRecordset, nullptr) << "no hand-over during the unload";
    EXPECT_FALSE(held->tmr1->isActive());
}

// The frame goes while its worker waits for the service: the worker's results are dropped.
TEST_F(WorkerStress, AFrameDestroyedDuringItsRequestIsNeverReached) {
    ReplyGate gate;
    service.on("ProcessOverview", gate.hold(Replying(overviewXml(3))));
    service.reply("ProcessException", ExceptionsXml({}));
    auto frame = std::make_unique<TFrameProgress>();
    frame->InitFrame(true);
    ASSERT_TRUE(gate.awaitWaiting(1));
    frame.reset();
    gate.open();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(progressUnit().OverviewRecordset, nullptr);
    // The exceptions are asked for beside the overview, never again after the cancel.
    EXPECT_LE(service.callsOf("ProcessException").size(), 1U) << "a cancelled load stops early";
}
