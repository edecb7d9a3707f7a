#include <gtest/gtest.h>
#include <QThread>
#include <chrono>

#include "StandbyFixture.h"
#include "host/service/ServiceConnections.h"

namespace {

class FailoverPromotion : public StandbyFixture {
protected:
    // The database ends with its primary, which is gone.
    void TearDown() override {
        m_name.clear();
        StandbyFixture::TearDown();
    }
};

// The primary dies (kill -9): reads go on on the standbys, writes are refused with the text for
// a missing primary, and after a standby's promotion they work again on it. With synchronous
// replication no write the desktop was told succeeded is lost.
TEST_F(FailoverPromotion, WritesWaitForThePromotionAndNoAcknowledgedWriteIsLost) {
    const TestPgServer &server = TestPgServer::get();
    auto s = service(replicated(), catalogue());
    std::int64_t acknowledged = 0, n = -1;
    for (int i = 0; i < 20; ++i) {
        if (where(*s, "Bump", &n) == 0)
            acknowledged = n;
    }
    ASSERT_EQ(acknowledged, 20);

    server.standbys({"kill-primary"});
    // A write may still pass on the connection the primary's backend holds, then the next is
    // refused: every one the desktop was told succeeded counts.
    std::string error;
    int place = 0;
    for (int i = 0; i < 5 && (place = where(*s, "Bump", &n, &error)) == 0; ++i)
        acknowledged = n;
    if (place == -1 && error != kNoPrimaryText)
        place = where(*s, "Bump", &n, &error);
    EXPECT_EQ(place, -1);
    EXPECT_EQ(error, kNoPrimaryText);
    EXPECT_EQ(where(*s, "ReadOther", nullptr, &error), 1) << error;

    server.standbys({"ctl", "1", "promote"});
    place = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((place = where(*s, "Bump", &n, &error)) != 0 && std::chrono::steady_clock::now() < until)
        QThread::msleep(200);
    ASSERT_EQ(place, 0) << error;
    EXPECT_EQ(n, acknowledged + 1) << "every acknowledged write is on the new primary, once";
    EXPECT_EQ(scalar(on(server.standbyPorts.value(0)), QStringLiteral("SELECT n FROM t")).toInt(),
              acknowledged + 1);
}

}  // namespace
