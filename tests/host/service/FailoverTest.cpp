#include <gtest/gtest.h>
#include <QThread>
#include <chrono>

#include "StandbyFixture.h"
#include "host/service/ServiceConnections.h"

namespace {

// The primary dies (kill -9): reads go on on the standbys, writes are refused with the text for
// a missing primary, and after a standby's promotion they work again on it, nothing done twice.
// With synchronous replication no write the desktop was told succeeded is lost; asynchronous
// replication may lose those the standby had not received.
class FailoverPromotion : public StandbyFixture {
protected:
    // The database ends with its primary, which is gone.
    void TearDown() override {
        m_name.clear();
        StandbyFixture::TearDown();
    }
    void failover(bool synchronous);
};

void FailoverPromotion::failover(bool synchronous) {
    const TestPgServer &server = TestPgServer::get();
    auto s = service(replicated(), catalogue());
    std::int64_t acknowledged = 0, n = -1;
    for (int i = 0; i < 20; ++i) {
        if (where(*s, "Bump", &n) == 0)
            acknowledged = n;
    }
    ASSERT_EQ(acknowledged, 20);
    // The standbys hold still, so that the desktop reads what it wrote on the primary.
    pauseReplay(true);
    ASSERT_EQ(where(*s, "Bump", &n), 0);
    acknowledged = n;
    ASSERT_EQ(where(*s, "ReadT"), 0);

    server.standbys({"kill-primary"});
    // The primary's backends end as they notice; the read's connection breaks under it, and the
    // read runs again on a standby, with the state it has.
    QThread::msleep(500);
    std::string readError;
    EXPECT_EQ(where(*s, "ReadT", nullptr, &readError), 1) << readError;
    pauseReplay(false);
    // Writes may still pass on the connection until the primary's backend notices its
    // postmaster is gone; then they are refused: every one the desktop was told succeeded counts.
    std::string error;
    int place = 0, tried = 21;
    const auto refusedBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < refusedBy) {
        ++tried;
        if ((place = where(*s, "Bump", &n, &error)) == 0)
            acknowledged = n;
        else if (error == kNoPrimaryText)
            break;
    }
    --tried;  // the refused one did nothing
    EXPECT_EQ(place, -1);
    EXPECT_EQ(error, kNoPrimaryText);
    // No primary, and the standbys stream from none: their last state is better than nothing.
    EXPECT_EQ(where(*s, "ReadOther", nullptr, &error), 1) << error;

    server.standbys({"ctl", "1", "promote"});
    place = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((place = where(*s, "Bump", &n, &error)) != 0 && std::chrono::steady_clock::now() < until)
        QThread::msleep(200);
    ASSERT_EQ(place, 0) << error;
    // A write whose connection broke at its commit may have happened or not; one refused for
    // want of a primary did not.
    if (synchronous) {
        EXPECT_GE(n, acknowledged + 1) << "every acknowledged write is on the new primary";
    }
    EXPECT_LE(n, tried + 1) << "nothing done twice";
    EXPECT_EQ(scalar(on(server.standbyPorts.value(0)), QStringLiteral("SELECT n FROM t")).toInt(),
              n);

    // The other standby still follows the dead primary: the desktops read the new primary.
    scalar(on(server.standbyPorts.value(0)), QStringLiteral("UPDATE other SET x = 8"));
    for (int desktop = 0; desktop < 2; ++desktop) {
        auto fresh = service(replicated(), catalogue());
        std::int64_t x = -1;
        EXPECT_EQ(where(*fresh, "ReadOther", &x, &error), 0) << error;
        EXPECT_EQ(x, 8);
    }
}

class FailoverSync : public FailoverPromotion {};
class FailoverAsync : public FailoverPromotion {};

TEST_F(FailoverSync, WritesWaitForThePromotionAndNoAcknowledgedWriteIsLost) {
    failover(true);
}

TEST_F(FailoverAsync, WritesWaitForThePromotionAndNothingIsDoneTwice) {
    failover(false);
}

}  // namespace
