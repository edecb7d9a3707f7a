// qvlist's batch verification on a database of 1M account sets, on SQLite and (when a server is
// configured) PostgreSQL: 10,000 selected account sets spread over the table, then all of them,
// each round followed by the reload of the whole list, as the user sees it.
//
//   bench_batch_verify [--rounds 3] [--accounts 1000000] [--sizes 10000,1000000]
//                      [--pg-state FILE]   (default: $QV_TEST_PG_STATE; none: PostgreSQL skipped)
//                      [--no-sqlite]       (PostgreSQL only)
//
// The project's path is TAccountSetList::BatchVerify: keys from the selection, batches of
// 10,000 through the gateway on a worker (one transaction each), the reload through the service,
// the reply read into the list's recordset and the frame's own refresh; "verification" is the
// part before the reload starts. While it runs a 5 ms
// timer on the user-interface thread records the longest gap between its ticks: the window's
// longest stall.
//
// The baseline is the plain code a good engineer would write for the same result, straight on
// the driver: one UPDATE joining the same key+version JSON array (json_each /
// jsonb_to_recordset) in a single transaction, then the list's SELECT read into a vector of
// QVariant rows. The same triggers run for both, so the database's own work is equal; what the
// baseline leaves out is what the project adds (batches, gateway, XML reply, recordset, frame).
// A PostgreSQL server: tests/support/pg-cluster start FILE, then --pg-state FILE.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/StallProbe.h"
#include "host/list/AccountSetList.h"
#include "host/service/DemoData.h"
#include "host/service/SqlBusinessService.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"
#include "tests/support/TestPgServer.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Options {
    int rounds = 3;
    int accounts = 1'000'000;
    std::vector<int> sizes = {10'000, 1'000'000};
    QString pgState = qEnvironmentVariable("QV_TEST_PG_STATE");
    bool sqlite = true;
};

// A connection of the benchmark's own: to pend account sets and for the baseline.
class Direct {
public:
    Direct(const DatabaseSettings &s, const QString &name) : m_name(name) {
        m_db = OpenTestConnection(s, name);
        if (!m_db.isOpen())
            throw Exception("无法打开数据库：" + m_db.lastError().text().toStdString());
        m_sqlite = s.driver == QLatin1String("QSQLITE");
    }
    ~Direct() {
        m_db.close();
        m_db = {};
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }
    bool sqlite() const { return m_sqlite; }
    void exec(const QString &sql, const QVariant &bound = {}) {
        QSqlQuery q(m_db);
        q.prepare(sql);
        if (bound.isValid())
            q.addBindValue(bound);
        if (!q.exec())
            throw Exception(sql.left(80).toStdString() + "：" + q.lastError().text().toStdString());
    }

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_sqlite = true;
};

// The keys of a round: `count` account sets spread evenly over the table.
std::vector<int> keysFor(int count, int accounts) {
    std::vector<int> keys;
    const int step = std::max(1, accounts / count);
    for (int k = step; k <= accounts && static_cast<int>(keys.size()) < count; k += step)
        keys.push_back(k);
    return keys;
}

QString condition(const std::vector<int> &keys, int accounts) {
    const int step = accounts / static_cast<int>(keys.size());
    return step <= 1 ? QStringLiteral("1 = 1") : QStringLiteral("l_ztbh % %1 = 0").arg(step);
}

// fzr01 edits the round's account sets (on PostgreSQL the owner role, whoever connects), so
// that fzr02 may verify them.
void pend(Direct &d, const std::vector<int> &keys, int accounts) {
    d.db().transaction();
    d.exec(QStringLiteral("UPDATE account_sets SET vc_action = 'edit', vc_actor = 'fzr01', "
                          "vc_name = vc_name || '*' WHERE ") +
           condition(keys, accounts));
    d.db().commit();
}

// The versions the desktop shows, read before the clock starts.
std::vector<std::pair<int, int>> shownVersions(Direct &d, const std::vector<int> &keys,
                                               int accounts) {
    std::vector<std::pair<int, int>> shown;
    shown.reserve(keys.size());
    QSqlQuery q(d.db());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT l_ztbh, l_version FROM account_sets WHERE ") +
           condition(keys, accounts) + QStringLiteral(" ORDER BY l_ztbh"));
    while (q.next())
        shown.emplace_back(q.value(0).toInt(), q.value(1).toInt());
    return shown;
}

// The baseline: the JSON array, one statement in one transaction, then the list read back.
struct BaselineRun {
    double ms = 0;
    double verifyMs = 0;  // up to the commit
    int verified = 0;
    std::size_t rows = 0;
};

BaselineRun baseline(Direct &d, const std::vector<std::pair<int, int>> &shown,
                     const QString &listSql) {
    const auto t0 = Clock::now();
    std::string json = "[";
    json.reserve(shown.size() * 24 + 2);
    for (const auto &[key, version] : shown) {
        if (json.size() > 1)
            json += ',';
        json += "{\"k\":" + std::to_string(key) + ",\"v\":" + std::to_string(version) + '}';
    }
    json += ']';
    const QString update =
        d.sqlite()
            ? QStringLiteral(
                  "UPDATE account_sets SET vc_action = 'verify', vc_actor = 'fzr02' "
                  "FROM (SELECT json_extract(value, '$.k') AS k, json_extract(value, '$.v') AS v "
                  "FROM json_each(?)) AS s "
                  "WHERE account_sets.l_ztbh = s.k AND account_sets.state IN (0, 2, 3, 4) "
                  "AND account_sets.l_version = s.v")
            : QStringLiteral(
                  "UPDATE account_sets a SET vc_action = 'verify', vc_actor = 'fzr02' "
                  "FROM jsonb_to_recordset(CAST(? AS jsonb)) AS s(k integer, v integer) "
                  "WHERE a.l_ztbh = s.k AND a.state IN (0, 2, 3, 4) "
                  "AND a.l_version = s.v");
    BaselineRun run;
    d.db().transaction();
    {
        QSqlQuery q(d.db());
        q.prepare(update);
        q.addBindValue(QString::fromStdString(json));
        if (!q.exec())
            throw Exception("基准语句失败：" + q.lastError().text().toStdString());
        run.verified = q.numRowsAffected();
    }
    if (!d.db().commit())
        throw Exception("基准提交失败：" + d.db().lastError().text().toStdString());
    run.verifyMs = msSince(t0);
    std::vector<QVariant> cells;
    {
        QSqlQuery q(d.db());
        q.setForwardOnly(true);
        q.exec(listSql);
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                cells.push_back(q.value(c));
            ++run.rows;
        }
    }
    run.ms = msSince(t0);
    return run;
}

struct Figures {
    std::vector<double> project, verify, base, baseVerify, stall;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The rounds of one driver. `pender`, `verifier`: the settings fzr01 and fzr02 connect with.
void benchDriver(const char *driver, const DatabaseSettings &pender,
                 const DatabaseSettings &verifier, const Options &o) {
    SqlBusinessService service(
        ServiceCatalogue::loadFile(
            QDir(QCoreApplication::applicationDirPath()).filePath("catalogue.xml").toStdString()),
        verifier);
    SetBusinessService(&service);
    const QString listSql = QString::fromStdString(service.catalogue()
                                                       .find("Account_Set_List")
                                                       ->statementFor(verifier.driver.toStdString())
                                                       .sql);
    Direct pendWith(pender, QStringLiteral("bench-pend"));
    Direct base(verifier, QStringLiteral("bench-base"));
    TBaseListFrame frame;
    TAccountSetList list(&frame,
                         ResolveListUser(pendWith.sqlite() ? QStringLiteral("fzr02") : QString()));
    std::string report;
    SetMsgBoxHook([&report](const std::string &text, const std::string &, int) { report = text; });
    StallProbe probe(5);
    // The reload starts when its wait text is shown: what came before is the verification.
    Clock::time_point reloadStarted;
    SetWaitFormHook({[&reloadStarted](const std::string &text) {
                         if (text.rfind("正在加载", 0) == 0)
                             reloadStarted = Clock::now();
                     },
                     [] {},
                     {},
                     {}});
    for (int size : o.sizes) {
        const std::vector<int> keys = keysFor(size, o.accounts);
        Figures f;
        for (int round = 0; round < o.rounds; ++round) {
            pend(pendWith, keys, o.accounts);
            frame.RefreshData();  // the list shows the versions the batch names
            TVariantList selected;
            selected.Reserve(static_cast<int>(keys.size()));
            for (int k : keys)
                selected.Add(Variant(k));
            report.clear();
            probe.start();
            const auto t0 = Clock::now();
            reloadStarted = {};
            list.BatchVerify(selected);
            f.project.push_back(msSince(t0));
            f.verify.push_back(
                std::chrono::duration<double, std::milli>(reloadStarted - t0).count());
            f.stall.push_back(probe.stop());
            const std::string expected = "已复核 " + std::to_string(keys.size()) + " 个账套";
            if (report.rfind(expected, 0) != 0)
                throw Exception(std::string(driver) + "：批量复核的结果不对：" + report);

            pend(pendWith, keys, o.accounts);
            const auto shown = shownVersions(base, keys, o.accounts);
            const BaselineRun b = baseline(base, shown, listSql);
            if (b.verified != static_cast<int>(keys.size()) ||
                b.rows != static_cast<std::size_t>(o.accounts))
                throw Exception(std::string(driver) + "：基准的结果不对");
            f.base.push_back(b.ms);
            f.baseVerify.push_back(b.verifyMs);
        }
        const double p = median(f.project), b = median(f.base);
        const double pv = median(f.verify), bv = median(f.baseVerify);
        std::printf(
            "%-10s %7zu keys: whole qvlist %7.0f ms, baseline %7.0f ms, ratio %4.2f; "
            "verification %7.0f ms, baseline %7.0f ms, ratio %4.2f; longest stall %5.1f ms "
            "(medians of %d; worst stall %5.1f ms)\n",
            driver, keys.size(), p, b, p / b, pv, bv, pv / bv, median(f.stall), o.rounds,
            *std::max_element(f.stall.begin(), f.stall.end()));
        std::fflush(stdout);
    }
    SetMsgBoxHook({});
    SetWaitFormHook({});
    SetBusinessService(nullptr);
}

[[noreturn]] void usage(const char *why) {
    std::fprintf(stderr,
                 "bench_batch_verify: %s\nusage: bench_batch_verify [--rounds N] [--accounts N] "
                 "[--sizes A,B] [--pg-state FILE] [--no-sqlite]\n",
                 why);
    std::exit(2);
}

Options parse(const QStringList &args) {
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--no-sqlite") {
            o.sqlite = false;
            continue;
        }
        if (i + 1 >= args.size())
            usage("an option lacks its value");
        const QString v = args[++i];
        if (a == "--rounds")
            o.rounds = std::max(1, v.toInt());
        else if (a == "--accounts")
            o.accounts = std::clamp(v.toInt(), 1, kDemoMaxAccountSets);
        else if (a == "--pg-state")
            o.pgState = v;
        else if (a == "--sizes") {
            o.sizes.clear();
            for (const QString &n : v.split(','))
                o.sizes.push_back(std::max(1, n.toInt()));
        } else
            usage("unknown option");
    }
    for (int &size : o.sizes)
        size = std::min(size, o.accounts);
    return o;
}

// The offscreen platform's notes on every wait form shown would bury the figures.
void quietOffscreen(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "",
                     text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    const Options o = parse(app.arguments());
    const DemoDataOptions demo{o.accounts, 30, 1,
                               static_cast<std::int32_t>(std::trunc(oleDateNow())), 0};
    try {
        auto t0 = Clock::now();
        if (o.sqlite) {
            QTemporaryDir folder;
            DatabaseSettings sqlite;
            sqlite.database = folder.filePath(QStringLiteral("batch.sqlite"));
            createDemoDatabase(sqlite, demo);
            std::printf("SQLite: %d account sets made in %.1f s\n", o.accounts, msSince(t0) / 1000);
            benchDriver("SQLite", sqlite, sqlite, o);
        }

        if (o.pgState.isEmpty()) {
            std::printf("PostgreSQL: skipped (no server: --pg-state FILE or QV_TEST_PG_STATE)\n");
            return 0;
        }
        qputenv("QV_TEST_PG_STATE", o.pgState.toLocal8Bit());
        const QString name = TestPgServer::createDatabase(QStringLiteral("batchbench"));
        struct Drop {
            QString name;
            ~Drop() { TestPgServer::dropDatabase(name); }
        } drop{name};
        const TestPgServer &server = TestPgServer::get();
        t0 = Clock::now();
        createDemoDatabase(server.settings(name), demo);
        std::printf("PostgreSQL: %d account sets made in %.1f s\n", o.accounts, msSince(t0) / 1000);
        benchDriver("PostgreSQL", server.settings(name, QStringLiteral("fzr01")),
                    server.settings(name, QStringLiteral("fzr02")), o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_batch_verify: %s\n", e.what());
        return 1;
    }
    return 0;
}
