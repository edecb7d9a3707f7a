// Refresh by change: after any mix of concurrent writes, a refreshed reply is the same bytes as
// a full read of the same snapshot.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <random>
#include <thread>

#include "ServiceFixture.h"
#include "hostapi/core/RowsetXml.h"

namespace {

QString shippedCatalogueXml() {
    QFile file(QCoreApplication::applicationDirPath() + "/catalogue.xml");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// The catalogue without <changes>: every method a full read.
ServiceCatalogue fullReadCatalogue(QString xml = shippedCatalogueXml()) {
    xml.remove(QRegularExpression(QStringLiteral("<changes.*?</changes>"),
                                  QRegularExpression::DotMatchesEverythingOption));
    return ServiceCatalogue::parse(xml.toStdString());
}

struct Writer {
    QSqlDatabase db;
    bool open = false;
    std::vector<int> created;  // account sets it added that may still be there
    int made = 0;              // ids it took, never taken again
};

class RefreshByChange : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        m_db = demoDatabase("changes.db", 300, 5);
        m_db.refresh = DatabaseSettings::Refresh::ByChange;  // off by default on SQLite
        m_cached = service(m_db);
        m_full = service(m_db, fullReadCatalogue());
    }
    void TearDown() override {
        m_cached.reset();
        m_full.reset();
        for (std::size_t i = 0; i < m_writers.size(); ++i) {
            m_writers[i].db = {};
            QSqlDatabase::removeDatabase(QStringLiteral("writer%1").arg(i));
        }
        DriverFixture::TearDown();
    }

    void openWriters(int count) {
        for (int i = 0; i < count; ++i) {
            Writer w;
            w.db = OpenTestConnection(m_db, QStringLiteral("writer%1").arg(i));
            ASSERT_TRUE(w.db.isOpen()) << w.db.lastError().text().toStdString();
            m_writers.push_back(std::move(w));
        }
    }

    void exec(Writer &w, const QString &sql, const QVariantList &binds) {
        if (!w.open) {
            // SQLite has one writer at a time: another's transaction ends first.
            if (!postgres()) {
                for (Writer &other : m_writers)
                    end(other, true);
            }
            ASSERT_TRUE(w.db.transaction());
            w.open = true;
            if (postgres()) {
                QSqlQuery q(w.db);
                ASSERT_TRUE(q.exec(QStringLiteral("SET LOCAL lock_timeout = 5000")));
            }
        }
        QSqlQuery q(w.db);
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant &b : binds)
            q.addBindValue(b);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    void end(Writer &w, bool commit) {
        if (!w.open)
            return;
        w.open = false;
        ASSERT_TRUE(commit ? w.db.commit() : w.db.rollback());
    }

    std::string call(SqlBusinessService &s, const std::string &method, const std::string &param) {
        std::string reply, error;
        EXPECT_EQ(s.call(method, param, reply, error), 0) << method << ": " << error;
        return reply;
    }

    // Each writer keeps to its own account sets (ztbh % writers), so no two transactions wait
    // for each other's rows.
    void randomWrite(std::mt19937 &rng, int index) {
        Writer &w = m_writers[static_cast<std::size_t>(index)];
        const int writers = static_cast<int>(m_writers.size());
        auto own = [&](int upTo) {
            return 1 + index + writers * static_cast<int>(rng() % static_cast<unsigned>(upTo));
        };
        const QString actor = QStringLiteral("w%1").arg(index);
        switch (rng() % 8) {
            case 0: {  // a stage moves on, is set or is removed
                const int ztbh = own(300 / writers);
                exec(w,
                     QStringLiteral("DELETE FROM account_stages WHERE l_ywrq = ? AND l_ztbh = ?"),
                     {kDate, ztbh});
                if (rng() % 4 != 0)
                    exec(w, QStringLiteral("INSERT INTO account_stages VALUES (?, ?, ?)"),
                         {kDate, ztbh, 1 + static_cast<int>(rng() % 7)});
                break;
            }
            case 1:
                exec(w,
                     QStringLiteral("UPDATE account_stages SET l_type = l_type WHERE l_ztbh = ?"),
                     {own(300 / writers)});
                break;
            case 2:  // an edit, where the state allows it, now and then to another person
                exec(w,
                     QStringLiteral("UPDATE account_sets SET vc_action = 'edit', vc_actor = ?, "
                                    "vc_name = vc_name || 'x', fzr = %1 WHERE l_ztbh = ? AND "
                                    "state IN (0, 1, 2, 3)")
                         .arg(rng() % 3 == 0 ? "(SELECT MAX(fzr) FROM persons_in_charge)" : "fzr"),
                     {actor, own(300 / writers)});
                break;
            case 3: {  // a new account set
                const int ztbh = 1000 + index + writers * w.made++;
                exec(w,
                     QStringLiteral("INSERT INTO account_sets (l_ztbh, vc_name, fzr, vc_action, "
                                    "vc_actor) SELECT ?, 'new', MIN(fzr), 'new', ? FROM "
                                    "persons_in_charge"),
                     {ztbh, actor});
                w.created.push_back(ztbh);
                break;
            }
            case 4: {  // a withdrawal: an edit restored, a new account set deleted
                int ztbh = own(300 / writers);
                if (!w.created.empty() && rng() % 2 == 0) {
                    ztbh = w.created.back();
                    w.created.pop_back();
                }
                exec(w,
                     QStringLiteral("UPDATE account_sets SET vc_action = 'withdraw', vc_actor = ? "
                                    "WHERE l_ztbh = ? AND state IN (2, 3, 4) AND "
                                    "(l_prev_state IS NOT NULL OR state IN (2, 4))"),
                     {actor, ztbh});
                break;
            }
            case 6: {  // an exception cleared, reopened or moved to the day before
                static const char *const kChanges[] = {"l_resolved = 1", "l_resolved = 0",
                                                       "l_ywrq = l_ywrq - 1"};
                exec(w,
                     QStringLiteral("UPDATE account_exceptions SET %1 WHERE l_id IN (SELECT l_id "
                                    "FROM account_exceptions WHERE l_ztbh = ? ORDER BY l_id "
                                    "LIMIT 1)")
                         .arg(QString::fromLatin1(kChanges[rng() % 3])),
                     {own(300 / writers)});
                break;
            }
            case 7: {  // an exception raised or removed
                const int ztbh = own(300 / writers);
                const int id = 100000 + ztbh * 10 + static_cast<int>(rng() % 3);
                exec(w, QStringLiteral("DELETE FROM account_exceptions WHERE l_id = ?"), {id});
                if (rng() % 2 == 0)
                    exec(w,
                         QStringLiteral("INSERT INTO account_exceptions (l_id, l_ywrq, l_ztbh, "
                                        "l_errCode, vc_error, vc_source) VALUES (?, ?, ?, 9, "
                                        "'e', 'GZ')"),
                         {id, kDate, ztbh});
                break;
            }
            default:
                if (index == 0)  // one writer renames people: their rows change in both lists
                    exec(w,
                         QStringLiteral("UPDATE persons_in_charge SET vc_name = vc_name || 'y' "
                                        "WHERE fzr = (SELECT MIN(fzr) FROM persons_in_charge)"),
                         {});
                break;
        }
    }

    DatabaseSettings m_db;
    std::unique_ptr<SqlBusinessService> m_cached;
    std::unique_ptr<SqlBusinessService> m_full;
    std::vector<Writer> m_writers;
};

QV_INSTANTIATE_ON_BOTH_DRIVERS(RefreshByChange);

// Writers hold their transactions open across refreshes and commit or roll back in random
// order: a refresh must not take the version of a later commit as the sign that an earlier,
// still open transaction's changes were seen.
TEST_P(RefreshByChange, RefreshesEqualFullReadsUnderRandomConcurrentWrites) {
    openWriters(postgres() ? 4 : 2);
    const std::string day = "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>";
    const std::string otherDay = "<Param Ywrq=\"" + std::to_string(kDate - 1) + "\"/>";
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"ProcessOverview", day},         {"ProcessOverview", otherDay},
        {"ProcessException", day},        {"ProcessException", otherDay},
        {"Account_Set_List", "<Param/>"}, {"ZZJDZL_Chart_List", day},
    };
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        for (int step = 0; step < 150; ++step) {
            const int w = static_cast<int>(rng() % m_writers.size());
            const unsigned what = rng() % 10;
            if (what < 5)
                randomWrite(rng, w);
            else if (what < 7)
                end(m_writers[static_cast<std::size_t>(w)], rng() % 4 != 0);
            else
                for (const auto &[method, param] : calls)
                    ASSERT_EQ(call(*m_cached, method, param), call(*m_full, method, param))
                        << method << " " << param << " seed " << seed << " step " << step;
            if (HasFatalFailure())
                return;
        }
        for (Writer &w : m_writers)
            end(w, true);
        for (const auto &[method, param] : calls)
            ASSERT_EQ(call(*m_cached, method, param), call(*m_full, method, param)) << method;
        // The chart was refreshed by counting its changed account sets, not by persons.
        EXPECT_GT(m_cached->changes().memberBytes(), 0U) << "seed " << seed;
    }
    // On PostgreSQL mostly from their packed form; moves between persons and new or deleted
    // account sets read their rows.
    if (postgres()) {
        EXPECT_GT(m_cached->changes().packedRefreshes(), 0U);
    }
}

// Refreshes that change the ends of an answer: rows before the first and after the last, every
// row gone and back, and the text-keyed chart gaining a person before all others.
TEST_P(RefreshByChange, RefreshesAtTheEndsOfAnAnswer) {
    openWriters(1);
    const std::string day = "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>";
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"ProcessOverview", day},
        {"ProcessException", day},
        {"Account_Set_List", "<Param/>"},
        {"ZZJDZL_Chart_List", day},
    };
    const struct {
        const char *what;
        std::vector<const char *> sql;
    } steps[] = {
        {"before the first and after the last",
         {"INSERT INTO account_sets (l_ztbh, vc_name, fzr, vc_action, vc_actor) SELECT 0, 'a', "
          "MIN(fzr), 'new', 't' FROM persons_in_charge",
          "INSERT INTO account_sets (l_ztbh, vc_name, fzr, vc_action, vc_actor) SELECT 99999, "
          "'z', MAX(fzr), 'new', 't' FROM persons_in_charge",
          "INSERT INTO account_exceptions (l_id, l_ywrq, l_ztbh, l_errCode, vc_error, vc_source) "
          "VALUES (-1, %1, 0, 9, 'e', 'GZ'), (99999999, %1, 99999, 9, 'e', 'GZ')"}},
        {"the first and the last gone",
         {"DELETE FROM account_exceptions WHERE l_id IN (-1, 99999999)",
          "UPDATE account_sets SET vc_action = 'withdraw', vc_actor = 't' "
          "WHERE l_ztbh IN (0, 99999)"}},
        {"every row gone", {"UPDATE account_exceptions SET l_resolved = 1"}},
        {"every row back", {"UPDATE account_exceptions SET l_resolved = 0"}},
        {"a person before all others",
         {"INSERT INTO persons_in_charge VALUES ('!', 'first')",
          "UPDATE account_sets SET vc_action = 'edit', vc_actor = 't', fzr = '!' "
          "WHERE l_ztbh = (SELECT MIN(l_ztbh) FROM account_sets WHERE state IN (0, 1, 2, 3))"}},
        {"every person renamed", {"UPDATE persons_in_charge SET vc_name = vc_name || 'y'"}},
    };
    for (const auto &[method, param] : calls)
        call(*m_cached, method, param);
    for (const auto &step : steps) {
        for (const char *sql : step.sql)
            exec(m_writers[0], QString::fromLatin1(sql).replace("%1", QString::number(kDate)), {});
        end(m_writers[0], true);
        if (HasFatalFailure())
            return;
        for (const auto &[method, param] : calls)
            EXPECT_EQ(call(*m_cached, method, param), call(*m_full, method, param))
                << method << " after " << step.what;
    }
    // Account set 99999 among a few hundred: too sparse a table by key, so the chart was
    // refreshed by persons from there on, as the replies above show equal.
    EXPECT_EQ(m_cached->changes().memberBytes(), 0U);
}

// Groups read without their order column cannot be counted by member: the chart is refreshed
// by persons, its replies a full read's.
TEST_P(RefreshByChange, GroupsWithoutTheirOrderAreRefreshedByPersons) {
    QString xml = shippedCatalogueXml();
    const QString rank = QStringLiteral("row_number() OVER (ORDER BY p.fzr) AS \"qv_rank\",");
    ASSERT_TRUE(xml.contains(rank));
    xml.replace(rank, QString());
    m_cached = service(m_db, ServiceCatalogue::parse(xml.toStdString()));
    openWriters(1);
    const std::string day = "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>";
    EXPECT_EQ(call(*m_cached, "ZZJDZL_Chart_List", day), call(*m_full, "ZZJDZL_Chart_List", day));
    exec(m_writers[0], QStringLiteral("UPDATE account_stages SET l_type = 7 WHERE l_ztbh = 1"), {});
    end(m_writers[0], true);
    EXPECT_EQ(call(*m_cached, "ZZJDZL_Chart_List", day), call(*m_full, "ZZJDZL_Chart_List", day));
    EXPECT_EQ(m_cached->changes().memberBytes(), 0U);
}

// A packed form of the changed members that cannot be read has the chart refreshed by persons;
// a null one has the members read by row. The replies stay a full read's either way.
TEST_P(RefreshByChange, PackedMembersThatDoNotReadFallBack) {
    if (!postgres())
        GTEST_SKIP() << "the members are packed on PostgreSQL";
    const struct {
        const char *sql;
        bool counted;  // still counted by member afterwards
    } cases[] = {
        {"SELECT CAST(NULL AS text) AS \"p\"", true},
        {"SELECT '1|1' AS \"p\"", false},             // a share short
        {"SELECT '1,0|5,0' AS \"p\"", false},         // a key twice
        {"SELECT '1,0|5,-3' AS \"p\"", false},        // not ascending
        {"SELECT '1,0|5;0,1' AS \"p\"", false},       // a list without its bar
        {"SELECT '1,0|16777216' AS \"p\"", false},    // past the keys counted
        {"SELECT '1,0|1', '0,1|2'", false},           // two columns
        {"SELECT '1,0|1' FROM account_sets", false},  // more than one row
    };
    const QString xml = shippedCatalogueXml();
    const qsizetype from = xml.indexOf(QStringLiteral("<packed driver=\"QPSQL\">"));
    const qsizetype to = xml.indexOf(QStringLiteral("</packed>"), from);
    ASSERT_GT(from, 0);
    const std::string day = "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>";
    openWriters(1);
    int stage = 0;
    for (const auto &c : cases) {
        QString changed = xml;
        changed.replace(from, to - from,
                        QStringLiteral("<packed driver=\"QPSQL\">") + QString::fromLatin1(c.sql));
        m_cached = service(m_db, ServiceCatalogue::parse(changed.toStdString()));
        EXPECT_EQ(call(*m_cached, "ZZJDZL_Chart_List", day),
                  call(*m_full, "ZZJDZL_Chart_List", day));
        for (int i = 0; i < 2; ++i) {
            exec(m_writers[0],
                 QStringLiteral("UPDATE account_stages SET l_type = ? WHERE l_ztbh = ?"),
                 {1 + stage % 7, 1 + stage % 50});
            ++stage;
            end(m_writers[0], true);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(call(*m_cached, "ZZJDZL_Chart_List", day),
                      call(*m_full, "ZZJDZL_Chart_List", day))
                << c.sql;
        }
        EXPECT_EQ(m_cached->changes().memberBytes() > 0, c.counted) << c.sql;
    }
}

// A first answer, a full read, connects to first_db where that is set; the methods that are not
// kept to the read entry.
TEST_P(RefreshByChange, FirstAnswersConnectToTheirOwnEntry) {
    if (!postgres())
        GTEST_SKIP() << "first_db is PostgreSQL's";
    const std::string day = "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>";
    DatabaseSettings elsewhere = m_db;
    elsewhere.firstReadDatabase = missingDatabase("nofirst").database;
    std::unique_ptr<SqlBusinessService> s = service(elsewhere);
    std::string reply, error;
    EXPECT_NE(s->call("ProcessOverview", day, reply, error), 0);
    EXPECT_NE(error.find(elsewhere.firstReadDatabase.toStdString()), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(s->call("Get_Database_Date", "<Param/>", reply, error), 0) << error;

    DatabaseSettings same = m_db;
    same.firstReadDatabase = m_db.database;
    s = service(same);
    openWriters(1);
    EXPECT_EQ(call(*s, "ProcessOverview", day), call(*m_full, "ProcessOverview", day));
    exec(m_writers[0], QStringLiteral("UPDATE account_stages SET l_type = 7 WHERE l_ztbh = 4"), {});
    end(m_writers[0], true);
    EXPECT_EQ(call(*s, "ProcessOverview", day), call(*m_full, "ProcessOverview", day));
}

// A column the native path does not write (a timestamp on PostgreSQL) has the cache read on Qt
// Sql, its snapshot taken again: the replies stay a full read's.
TEST_P(RefreshByChange, ReadsOnQtSqlWhereTheNativePathDeclines) {
    if (!postgres())
        GTEST_SKIP() << "SQLite's native path declines no column";
    QString xml = shippedCatalogueXml();
    const qsizetype from = xml.indexOf(QStringLiteral("<method name=\"ProcessOverview\""));
    const qsizetype to = xml.indexOf(QStringLiteral("</method>"), from);
    QString method = xml.mid(from, to - from);
    method.replace(QStringLiteral("<column name=\"vc_fzrmc\" type=\"string\"/>"),
                   QStringLiteral("<column name=\"vc_fzrmc\" type=\"string\"/>"
                                  "<column name=\"d_at\" type=\"dateTime\"/>"));
    method.replace(QStringLiteral("AS \"vc_fzrmc\""),
                   QStringLiteral("AS \"vc_fzrmc\", CAST('2020-01-02 03:04:05.25' AS timestamp) "
                                  "AS \"d_at\""));
    xml.replace(from, to - from, method);
    m_cached = service(m_db, ServiceCatalogue::parse(xml.toStdString()));
    m_full = service(m_db, fullReadCatalogue(xml));
    openWriters(1);
    const std::string day = "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>";
    const std::string first = call(*m_cached, "ProcessOverview", day);
    EXPECT_NE(first.find("d_at"), std::string::npos);
    EXPECT_EQ(first, call(*m_full, "ProcessOverview", day));
    for (int i = 1; i <= 3; ++i) {
        exec(m_writers[0], QStringLiteral("UPDATE account_stages SET l_type = ? WHERE l_ztbh = ?"),
             {1 + i % 7, i});
        end(m_writers[0], true);
        EXPECT_EQ(call(*m_cached, "ProcessOverview", day), call(*m_full, "ProcessOverview", day));
    }
}

// Desktops of one service refresh at once while stages move on: each gets a whole answer, and
// the answer after the last write is a full read's.
TEST_P(RefreshByChange, ThreadsRefreshingAtOnceShareTheAnswer) {
    openWriters(1);
    const std::string day = "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>";
    std::atomic<bool> stop = false;
    std::vector<std::thread> desktops;
    std::atomic<int> incomplete = 0;
    for (int t = 0; t < 4; ++t)
        desktops.emplace_back([&] {
            m_cached->threadAttach();
            while (!stop) {
                std::string reply, error;
                if (m_cached->call("ProcessOverview", day, reply, error) != 0 ||
                    !readRowsetXml(reply) || readRowsetXml(reply)->RecordCount() != 300)
                    ++incomplete;
            }
            m_cached->threadDetach();
        });
    for (int i = 1; i <= 40; ++i) {
        exec(m_writers[0], QStringLiteral("UPDATE account_stages SET l_type = ? WHERE l_ztbh = ?"),
             {1 + i % 7, i});
        end(m_writers[0], true);
    }
    stop = true;
    for (std::thread &t : desktops)
        t.join();
    EXPECT_EQ(incomplete, 0);
    EXPECT_EQ(call(*m_cached, "ProcessOverview", day), call(*m_full, "ProcessOverview", day));
}

TEST_P(RefreshByChange, KeepsFewParameterSetsPerMethod) {
    for (int d = 0; d < 10; ++d)
        call(*m_cached, "ProcessOverview", "<Param Ywrq=\"" + std::to_string(kDate - d) + "\"/>");
    call(*m_cached, "Account_Set_List", "<Param/>");
    EXPECT_EQ(m_cached->changes().entries(), ChangeCache::kParameterSets + 1);
}

// A shown value written again, or a column no method shows, raises no version.
TEST_P(RefreshByChange, OnlyAShownChangeRaisesAVersion) {
    openWriters(1);
    auto versions = [&] {
        return scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM account_stage_versions")).toInt() +
               scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM person_versions")).toInt() +
               scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM account_exception_versions"))
                   .toInt();
    };
    exec(m_writers[0], QStringLiteral("UPDATE account_stages SET l_type = l_type"), {});
    exec(m_writers[0], QStringLiteral("UPDATE persons_in_charge SET vc_name = vc_name"), {});
    exec(m_writers[0], QStringLiteral("UPDATE account_exceptions SET l_resolved = l_resolved"), {});
    end(m_writers[0], true);
    EXPECT_EQ(versions(), 0);
    exec(m_writers[0], QStringLiteral("UPDATE account_stages SET l_type = 7 WHERE l_ztbh = 3"), {});
    end(m_writers[0], true);
    EXPECT_EQ(versions(), 1);
}

// What the version tables and account_moves record when a statement's own rule removes the row
// it wrote, a key moves, a row goes and comes back in one transaction, a set changes person.
TEST_P(RefreshByChange, RecordsWhatIsGoneAndWhomASetLeft) {
    openWriters(1);
    Writer &w = m_writers[0];
    const int exception =
        scalar(m_db, QStringLiteral("SELECT MIN(l_id) FROM account_exceptions")).toInt();
    const int edited = scalar(m_db, QStringLiteral("SELECT MIN(l_ztbh) FROM account_sets WHERE "
                                                   "state IN (0, 1) AND fzr <> 'fzr01'"))
                           .toInt();
    const QString from =
        scalar(m_db, QStringLiteral("SELECT fzr FROM account_sets WHERE l_ztbh = %1").arg(edited))
            .toString();
    const char *const transactions[][2] = {
        {"INSERT INTO account_sets (l_ztbh, vc_name, fzr, vc_action, vc_actor) "
         "VALUES (5000, 'n', 'fzr01', 'new', 'w0')",
         nullptr},
        {"UPDATE account_sets SET vc_action = 'withdraw', vc_actor = 'w0' WHERE l_ztbh = 5000",
         nullptr},
        {"DELETE FROM account_stages WHERE l_ywrq = %1 AND l_ztbh IN (1, 2)",
         "INSERT INTO account_stages VALUES (%1, 1, 3)"},
        {"UPDATE account_exceptions SET l_id = l_id + 900000 WHERE l_id = %2", nullptr},
        {"UPDATE account_sets SET vc_action = 'edit', vc_actor = 'w0', vc_name = vc_name || 'x' "
         "WHERE l_ztbh = %3",
         nullptr},
        {"UPDATE account_sets SET vc_action = 'withdraw', vc_actor = 'w0' WHERE l_ztbh = %3",
         nullptr},
        {"UPDATE account_sets SET vc_action = 'edit', vc_actor = 'w0', fzr = 'fzr01' "
         "WHERE l_ztbh = %3",
         nullptr},
    };
    auto sql = [&](const char *text) {
        return QString::fromLatin1(text)
            .replace("%1", QString::number(kDate))
            .replace("%2", QString::number(exception))
            .replace("%3", QString::number(edited));
    };
    for (const auto &statements : transactions) {
        for (const char *text : statements)
            if (text)
                exec(w, sql(text), {});
        end(w, true);
        ASSERT_FALSE(HasFatalFailure());
    }
    const struct {
        const char *query;
        int expected;
    } records[] = {
        {"SELECT l_deleted FROM account_set_versions WHERE l_ztbh = 5000", 1},
        {"SELECT l_deleted FROM account_stage_versions WHERE l_ywrq = %1 AND l_ztbh = 1", 0},
        {"SELECT l_deleted FROM account_stage_versions WHERE l_ywrq = %1 AND l_ztbh = 2", 1},
        {"SELECT l_deleted FROM account_exception_versions WHERE l_id = %2", 1},
        {"SELECT l_deleted FROM account_exception_versions WHERE l_id = %2 + 900000", 0},
        {"SELECT COUNT(*) FROM account_exception_versions v JOIN account_exceptions e ON "
         "e.l_id = v.l_id AND e.l_ywrq = v.l_ywrq AND e.l_ztbh = v.l_ztbh",
         1},
        {"SELECT l_deleted FROM account_set_versions WHERE l_ztbh = %3", 0},
        // The new set came to fzr01 and went; the edited one went from its person to fzr01.
        {"SELECT COUNT(*) FROM account_moves", 4},
        {"SELECT COUNT(*) FROM account_moves WHERE fzr = 'fzr01'", 3},
    };
    for (const auto &r : records)
        EXPECT_EQ(scalar(m_db, sql(r.query)).toInt(), r.expected) << r.query;
    EXPECT_EQ(
        scalar(m_db,
               QStringLiteral("SELECT COUNT(*) FROM account_moves WHERE fzr = '%1'").arg(from))
            .toInt(),
        1);
}

class PostgresChangeRecords : public PostgresDatabaseFixture {};

// Desktops read the version tables but can neither forge a version nor remove the record of a
// deletion.
TEST_F(PostgresChangeRecords, DesktopsCannotWriteTheVersionTables) {
    const TestPgServer &pg = TestPgServer::get();
    m_name = TestPgServer::createDatabase(QStringLiteral("changerecords"));
    DemoDataOptions demo;
    demo.accountSets = 20;
    demo.businessDate = kDate;
    createDemoDatabase(pg.settings(m_name), demo);
    QSqlDatabase owner = OpenTestConnection(pg.settings(m_name), QStringLiteral("owner"));
    QSqlQuery(owner).exec(QStringLiteral("UPDATE account_stages SET l_type = 7 WHERE l_ztbh = 2"));
    owner = {};
    QSqlDatabase::removeDatabase(QStringLiteral("owner"));
    {
        QSqlDatabase desk =
            OpenTestConnection(pg.settings(m_name, pg.desktops.front()), QStringLiteral("desk"));
        for (const char *sql :
             {"UPDATE account_stage_versions SET l_rowver = 0",
              "DELETE FROM account_stage_versions",
              "INSERT INTO account_set_versions VALUES (1, 0, 0)", "TRUNCATE person_versions"}) {
            QSqlQuery q(desk);
            EXPECT_FALSE(q.exec(QString::fromLatin1(sql))) << sql;
        }
        QSqlQuery q(desk);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM account_stage_versions")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("desk"));
}

}  // namespace
