#include <gtest/gtest.h>
#include <QThread>
#include <chrono>
#include <set>

#include "StandbyFixture.h"

namespace {

class StandbysRouting : public StandbyFixture {
protected:
    // Standby 1 stops streaming from the primary (its primary_conninfo emptied), as one left
    // following a dead primary: it keeps what it has and looks caught up.
    void cutOff(bool cut) {
        const DatabaseSettings standby1 = on(TestPgServer::get().standbyPorts.value(0), true);
        if (cut) {
            m_conninfo = scalar(standby1, QStringLiteral("SHOW primary_conninfo")).toString();
            scalar(standby1, QStringLiteral("ALTER SYSTEM SET primary_conninfo = ''"));
        } else if (!m_conninfo.isEmpty()) {
            QString quoted = m_conninfo;
            quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
            scalar(standby1,
                   QStringLiteral("ALTER SYSTEM SET primary_conninfo = '%1'").arg(quoted));
            m_conninfo.clear();
        } else {
            return;
        }
        scalar(standby1, QStringLiteral("SELECT pg_reload_conf()"));
        const QString wanted = cut ? QStringLiteral("SELECT count(*) = 0 FROM pg_stat_wal_receiver")
                                   : QStringLiteral(
                                         "SELECT count(*) = 1 FROM pg_stat_wal_receiver "
                                         "WHERE status = 'streaming'");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!scalar(standby1, wanted).toBool() && std::chrono::steady_clock::now() < until)
            QThread::msleep(100);
        ASSERT_TRUE(scalar(standby1, wanted).toBool())
            << (cut ? "still streaming" : "not streaming");
    }
    void TearDown() override {
        pauseReplay(false);
        cutOff(false);
        StandbyFixture::TearDown();
    }
    QString m_conninfo;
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

// Desktops spread their reads over the standbys, each keeping to its own.
TEST_F(StandbysRouting, DesktopsSpreadTheirReadsOverTheStandbys) {
    const QList<int> standbys = TestPgServer::get().standbyPorts;
    std::set<int> used;
    for (int desktop = 0; desktop < 4; ++desktop) {
        auto s = service(replicated(), catalogue());
        const int port = serverPort(*s, "ReadOther");
        EXPECT_TRUE(standbys.contains(port)) << port;
        used.insert(port);
        for (int again = 0; again < 3; ++again)
            EXPECT_EQ(serverPort(*s, "ReadT"), port) << "a desktop stays on its standby";
    }
    EXPECT_EQ(used.size(), 2u) << "both standbys serve reads";
}

// A standby that does not stream from a primary cannot tell how far behind it is: left for the
// other, which has the primary's latest, until it streams again.
TEST_F(StandbysRouting, AStandbyNotStreamingIsLeftUntilItStreamsAgain) {
    const TestPgServer &server = TestPgServer::get();
    cutOff(true);
    scalar(on(server.port), QStringLiteral("UPDATE other SET x = 8"));
    std::set<int> used;
    for (int desktop = 0; desktop < 2; ++desktop) {
        auto s = service(replicated(), catalogue());
        std::int64_t x = -1;
        EXPECT_EQ(where(*s, "ReadOther", &x), 1);
        EXPECT_EQ(x, 8) << "not the cut-off standby's old state";
        used.insert(serverPort(*s, "ReadOther"));
    }
    EXPECT_EQ(used, std::set<int>{server.standbyPorts.value(1)});

    cutOff(false);
    waitForReplay(server.port);
    used.clear();
    for (int desktop = 0; desktop < 2; ++desktop) {
        auto s = service(replicated(), catalogue());
        used.insert(serverPort(*s, "ReadOther"));
    }
    EXPECT_EQ(used.size(), 2u) << "streaming again, it serves reads again";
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
