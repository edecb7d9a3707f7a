#include <gtest/gtest.h>
#include <QThread>
#include <chrono>

#include "StandbyFixture.h"

namespace {

class StandbysRouting : public StandbyFixture {
protected:
    // A pause is a request the standby takes at its next log record: until each says "paused",
    // a write on the primary gives it one.
    void pauseReplay(bool pause) {
        const TestPgServer &server = TestPgServer::get();
        for (const int port : server.standbyPorts)
            scalar(on(port, true), pause ? QStringLiteral("SELECT pg_wal_replay_pause()")
                                         : QStringLiteral("SELECT pg_wal_replay_resume()"));
        if (!pause)
            return;
        for (int round = 0;
             round < 100 &&
             !each(QStringLiteral("SELECT pg_get_wal_replay_pause_state() = 'paused'"));
             ++round) {
            scalar(on(server.port), QStringLiteral("UPDATE other SET x = x"));
            QThread::msleep(50);
        }
        ASSERT_TRUE(each(QStringLiteral("SELECT pg_get_wal_replay_pause_state() = 'paused'")));
    }
    // Whether `sql` is true on every standby.
    bool each(const QString &sql) {
        for (const int port : TestPgServer::get().standbyPorts) {
            if (!scalar(on(port, true), sql).toBool())
                return false;
        }
        return true;
    }
    void TearDown() override {
        pauseReplay(false);
        StandbyFixture::TearDown();
    }
};

// Reads on a standby, writes on the primary; after its own write a desktop reads what it wrote
// (the tables the catalogue names wait on the primary), other tables stay on the standby.
TEST_F(StandbysRouting, ReadsGoToAStandbyAndAfterAWriteToThePrimaryUntilReplayed) {
    auto s = service(replicated(), catalogue());
    std::int64_t n = -1;
    EXPECT_EQ(where(*s, "ReadT", &n), 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(where(*s, "ReadOther"), 1);

    // The standbys hold still: only the primary has the write.
    pauseReplay(true);
    EXPECT_EQ(where(*s, "Bump", &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(where(*s, "ReadT", &n), 0) << "a read of what it wrote, before the standby has it";
    EXPECT_EQ(n, 1);
    EXPECT_EQ(where(*s, "ReadOther"), 1) << "a table it did not write";
    // Another desktop that did not write reads the standby, and its old state.
    auto other = service(replicated(), catalogue());
    EXPECT_EQ(where(*other, "ReadT", &n), 1);
    EXPECT_EQ(n, 0);

    pauseReplay(false);
    waitForReplay(TestPgServer::get().port);
    EXPECT_EQ(where(*s, "ReadT", &n), 1) << "back on the standby once it has replayed the write";
    EXPECT_EQ(n, 1);
}

// A standby that lags past the bound (here it has received a write it has not replayed for more
// than a second) is left for the primary.
TEST_F(StandbysRouting, AStandbyLaggingPastTheBoundIsLeft) {
    auto s = service(replicated(1), catalogue());
    EXPECT_EQ(where(*s, "ReadOther"), 1);
    pauseReplay(true);
    scalar(on(TestPgServer::get().port), QStringLiteral("UPDATE t SET n = n + 10"));
    // Both have received it and not replayed it, and their last replayed commit is more than
    // the bound ago.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!each(QStringLiteral("SELECT pg_last_wal_receive_lsn() > pg_last_wal_replay_lsn() AND "
                                "now() - pg_last_xact_replay_timestamp() > interval '1.5 s'")) &&
           std::chrono::steady_clock::now() < until)
        QThread::msleep(100);
    std::int64_t x = -1;
    EXPECT_EQ(where(*s, "ReadOther", &x), 0);
    EXPECT_EQ(x, 7);
    pauseReplay(false);
    waitForReplay(TestPgServer::get().port);
    QThread::msleep(1100);  // past the service's second between checks
    EXPECT_EQ(where(*s, "ReadOther"), 1);
}

// A stopped standby is left for the other, both stopped for the primary, without a word;
// started again, they take the reads back. (With synchronous replication to one of the two, a
// write waits while both are down: none is written here then.)
TEST_F(StandbysRouting, StandbysStoppedAndStartedAreLeftAndTakenBack) {
    const TestPgServer &server = TestPgServer::get();
    auto s = service(replicated(), catalogue());
    EXPECT_EQ(where(*s, "ReadT"), 1);
    std::string error;
    std::int64_t n = -1;
    server.standbys({"ctl", "1", "stop"});
    EXPECT_EQ(where(*s, "ReadT", &n, &error), 1) << error;
    EXPECT_EQ(where(*s, "Bump", &n, &error), 0) << error;
    server.standbys({"ctl", "2", "stop"});
    EXPECT_EQ(where(*s, "ReadT", &n, &error), 0) << error;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(where(*s, "ReadOther", nullptr, &error), 0) << error;
    server.standbys({"ctl", "1", "start"});
    server.standbys({"ctl", "2", "start"});
    waitForReplay(server.port);
    int place = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((place = where(*s, "ReadOther", nullptr, &error)) != 1 &&
           std::chrono::steady_clock::now() < until) {
        EXPECT_EQ(place, 0) << error;
        QThread::msleep(200);
    }
    EXPECT_EQ(place, 1) << "a standby again after it started";
}

}  // namespace
