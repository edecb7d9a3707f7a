// Batch verification in batches of one transaction each, on both drivers: a cancel between
// batches leaves whole batches verified and the rest untouched, and the counts say so.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cmath>

#include "host/list/AccountSetList.h"
#include "host/list/BatchVerification.h"
#include "host/service/DemoData.h"
#include "host/service/SqlBusinessService.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/data/OleDate.h"
#include "tests/support/TestPgServer.h"

namespace {

// Three full batches of 4 and a short one of 2. The expected counts, the keys 3, 6 and 9 and the
// message text in the tests below are worked out for 14, so they change with it.
constexpr int kAccounts = 14;

// Each test gets its own demo database in which every account set carries an unverified edit, and
// a business service acting as fzr02. SetUp and TearDown also work as a pair in the middle of a
// test, which is how the first test starts each case afresh.
class BatchVerification : public ::testing::TestWithParam<TestDriver> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        if (GetParam() == TestDriver::Postgres) {
            serverDatabase = TestPgServer::createDatabase(QStringLiteral("batch"));
            owner = TestPgServer::get().settings(serverDatabase);
        } else {
            owner.database = folder.filePath(QStringLiteral("batch.sqlite"));
        }
        // The truncation drops the time of day from the current OLE date and keeps the whole day
        // number.
        createDemoDatabase(
            owner, {kAccounts, 3, 7, static_cast<std::int32_t>(std::trunc(oleDateNow())), 0});
        // fzr01 changes every account set; fzr02 then changes 3 and 9 again (its own changes,
        // which fzr02 may not verify).
        edit(as(QStringLiteral("fzr01")), QStringLiteral("1 = 1"), QStringLiteral("fzr01"));
        edit(as(QStringLiteral("fzr02")), QStringLiteral("l_ztbh IN (3, 9)"),
             QStringLiteral("fzr02"));
        service = std::make_unique<SqlBusinessService>(
            ServiceCatalogue::loadFile(QDir(QCoreApplication::applicationDirPath())
                                           .filePath(QStringLiteral("catalogue.xml"))
                                           .toStdString()),
            as(QStringLiteral("fzr02")));
        // Only a raw pointer is handed over; the fixture keeps ownership, so TearDown has to
        // withdraw it before the service goes.
        SetBusinessService(service.get());
    }
    void TearDown() override {
        // The order matters: first the global pointer is cleared so that it can't dangle, then the
        // service is destroyed, and only then is the database it worked on removed.
        SetBusinessService(nullptr);
        service.reset();
        if (!serverDatabase.isEmpty())
            TestPgServer::dropDatabase(serverDatabase);
        else
            QFile::remove(owner.database);
        // Emptied so that a following SetUp starts from nothing; the emptiness of this name is
        // also what tells TearDown to delete an SQLite file instead of dropping a server database.
        serverDatabase.clear();
        owner = {};
    }

    // On PostgreSQL the login role acts; on SQLite the declared user does.
    DatabaseSettings as(const QString &role) const {
        return GetParam() == TestDriver::Postgres
                   ? TestPgServer::get().settings(serverDatabase, role)
                   : owner;
    }
    // Runs f on a short-lived connection of its own, apart from the service. It returns void
    // because ASSERT_TRUE needs that, so callers pass results out through captures.
    template <typename F>
    void withConnection(const DatabaseSettings &s, F &&f) {
        {
            QSqlDatabase db = OpenTestConnection(s, QStringLiteral("direct"));
            ASSERT_TRUE(db.isOpen());
            f(db);
            db.close();
        }
        // Qt wants no QSqlDatabase or query still using a connection when it is removed, hence the
        // inner block around db. Removal also frees the name for the next call.
        QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    }
    void edit(const DatabaseSettings &s, const QString &where, const QString &user) {
        withConnection(s, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            // The user is filled in before the condition is appended, so a percent sign in the
            // condition is not taken for a placeholder. Appending to vc_name makes each update a
            // real change of the row.
            ASSERT_TRUE(q.exec(QStringLiteral("UPDATE account_sets SET vc_action = 'edit', "
                                              "vc_actor = '%1', vc_name = vc_name || '改' WHERE ")
                                   .arg(user) +
                               where));
        });
    }
    // Every account set's key, version and state, by key.
    std::vector<std::array<std::int64_t, 3>> rows() {
        std::vector<std::array<std::int64_t, 3>> all;
        // Reads with the owner's settings, whichever user the test acts as.
        withConnection(owner, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("SELECT l_ztbh, l_version, state FROM account_sets ORDER BY 1"));
            while (q.next())
                all.push_back(
                    {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()});
        });
        return all;
    }

    // Declared before the service, so it is destroyed after it, and the directory outlives
    // whatever the service holds open in it.
    QTemporaryDir folder;
    DatabaseSettings owner;
    QString serverDatabase;
    std::unique_ptr<SqlBusinessService> service;
};

QV_INSTANTIATE_ON_BOTH_DRIVERS(BatchVerification);

TEST_P(BatchVerification, ACancelBetweenBatchesLeavesWholeBatchesAndTrueCounts) {
    // Batches of 4 over the 14 account sets: 1-4, 5-8, 9-12, 13-14. Account set 6 is named with
    // an old version (another desktop moved it): refused like 3 and 9, fzr02's own changes.
    struct Case {
        const char *what;
        int batchesBeforeCancel;  // -1: never cancelled
        std::int64_t verified, refused, own, notDone;
    };
    const Case cases[] = {
        {"cancelled before the first batch", 0, 0, 0, 0, 14},
        {"cancelled after two batches", 2, 6, 2, 1, 6},
        {"run to the end", -1, 11, 3, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp for the first case. Comparing addresses works
        // because c is a reference into the array, not a copy.
        if (&c != cases) {  // a fresh database for each case
            TearDown();
            SetUp();
        }
        std::vector<BatchVerifyItem> items;
        // The third field marks fzr02's own changes. It is what separates ownRefused from refused:
        // in the full run 3, 6 and 9 are refused, but only 3 and 9 count as own.
        for (const auto &[key, version, state] : rows())
            items.push_back({key, key == 6 ? version - 1 : version, key == 3 || key == 9});
        int batches = 0;
        std::vector<std::int64_t> progress;
        // The cancel callback counts its own calls, one before each batch. With 2, the calls see
        // 0, 1 and 2, so the third one cancels: 8 are sent, 3 and 6 refused, 6 verified and 6 not
        // done. With -1 the test stops at the first condition and never cancels.
        const BatchVerifyOutcome out = verifyInBatches(
            items, QStringLiteral("fzr02"), 4,
            [&] { return c.batchesBeforeCancel >= 0 && batches++ >= c.batchesBeforeCancel; },
            [&](std::int64_t done) { progress.push_back(done); });
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.cancelled, c.batchesBeforeCancel >= 0);
        EXPECT_EQ(out.verified, c.verified);
        EXPECT_EQ(out.refused, c.refused);
        EXPECT_EQ(out.ownRefused, c.own);
        EXPECT_EQ(out.notDone, c.notDone);
        // Whatever was sent is verified unless refused; nothing after the cancel is.
        const std::int64_t sent = kAccounts - c.notDone;
        for (const auto &[key, version, state] : rows()) {
            const bool refused = key == 3 || key == 6 || key == 9;
            // The conditional applies to the whole condition: state 1 for a key that was sent and
            // not refused, otherwise the 3 left by the edits in SetUp.
            EXPECT_EQ(state, key <= sent && !refused ? 1 : 3) << "account set " << key;
        }
        // Progress is a running total, not a batch size: the last report is 8 after two batches
        // and 14 at the end. No report at all counts as 0.
        EXPECT_EQ(progress.empty() ? 0 : progress.back(), sent);
    }
}

TEST_P(BatchVerification, TheListReportsACancelAndLeavesTheRecordsAsTheyWere) {
    std::string cancelOffered;
    std::vector<std::string> messages;
    // The user cancels as soon as the wait form offers it: before the first batch.
    SetWaitFormHook({[](const std::string &) {},
                     [] {},
                     {},
                     [](const std::function<void()> &onCancel) {
                         // Calling an empty std::function would throw, so an offer without a
                         // callback is ignored.
                         if (onCancel)
                             onCancel();
                     }});
    SetMsgBoxHook(
        [&](const std::string &text, const std::string &, int) { messages.push_back(text); });
    {
        TBaseListFrame frame;
        // On PostgreSQL no name is passed, since the login role decides who acts; SQLite has to be
        // told.
        TAccountSetList list(
            &frame, ResolveListUser(GetParam() == TestDriver::Postgres ? QString()
                                                                       : QStringLiteral("fzr02")));
        frame.RefreshData();
        TVariantList keys;
        for (int k = 1; k <= kAccounts; ++k)
            keys.Add(Variant(k));
        list.BatchVerify(keys);
    }
    // The message hook captures a local vector by reference, so both hooks are taken out before
    // the test returns.
    SetWaitFormHook({});
    SetMsgBoxHook({});
    // Fatal on purpose: the next line reads the first message, which must exist.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "已复核 0 个账套，拒绝 0 个；已取消，未执行 14 个");
    for (const auto &[key, version, state] : rows())
        EXPECT_EQ(state, 3) << "account set " << key;
}

// The keys are rows looked up by the primary key: no statement of a batch walks the table, so
// a batch costs its own keys, not the size of the database.
TEST(BatchVerificationPlan, LooksEachKeyUpByThePrimaryKeyOnSqlite) {
    QTemporaryDir folder;
    DatabaseSettings s;
    s.database = folder.filePath(QStringLiteral("plan.sqlite"));
    createDemoDatabase(s, {3, 1, 1, 46000, 0});
    const ServiceCatalogue catalogue = ServiceCatalogue::loadFile(
        QDir(QCoreApplication::applicationDirPath()).filePath("catalogue.xml").toStdString());
    // The statement is taken from the catalogue the service loads, so the plan checked is that of
    // the real text, not of a copy kept here.
    const std::string &sql =
        catalogue.find("Account_Set_Verify_Batch")->statementFor("QSQLITE").sql;
    QStringList plan;
    {
        QSqlDatabase db = OpenTestConnection(s, QStringLiteral("plan"));
        QSqlQuery q(db);
        // EXPLAIN QUERY PLAN only describes the statement, so no account set is verified by
        // executing it.
        ASSERT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromStdString(sql)));
        q.bindValue(QStringLiteral(":Keys"), QStringLiteral(R"([{"k":1,"v":1}])"));
        q.bindValue(QStringLiteral(":User"), QStringLiteral("fzr02"));
        ASSERT_TRUE(q.exec());
        // Column 3 of SQLite's plan rows holds the readable description of the step.
        while (q.next())
            plan << q.value(3).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plan"));
    const QString text = plan.join('\n');
    // Both checks are needed: this one shows that the key lookup is used, the next that no other
    // step of the same statement walks the table.
    EXPECT_TRUE(text.contains(QStringLiteral("SEARCH account_sets USING INTEGER PRIMARY KEY")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SCAN account_sets"))) << text.toStdString();
}

}  // namespace
