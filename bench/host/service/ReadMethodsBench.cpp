// Every read method of the shipped catalogue through the business service against the raw
// fetch of exactly the same rows by the client library, on SQLite and (when a server is
// configured) PostgreSQL, on demo databases of 100,000 and 1,000,000 account sets.
//
//   bench_service_reads [--rounds 5] [--sizes 100000,1000000] [--pg-state FILE]
//                       (default: $QV_TEST_PG_STATE; none: PostgreSQL skipped)
//                       [--methods A,B]      only these methods
//                       [--drivers sqlite,postgres]  only these drivers (default both)
//                       [--explain METHOD]   also print PostgreSQL's plan of that method's
//                                            statement (EXPLAIN ANALYZE, BUFFERS)
//
// The project's path is SqlBusinessService::call with refresh by change off: the request read,
// the method's transaction (on PostgreSQL read-only, with its timeouts), the statement on the
// driver's own library and the rowset XML written from the driver's text.
//
// The baseline is what a good engineer writes to get the same rows and nothing more, on a
// connection of its own kept open across rounds as the service keeps its own: on SQLite opened
// read-only without the library's mutex, as Qt Sql opens the service's (a connection used by one
// thread at a time), the method's statement prepared once and kept, as the service keeps its
// own, its parameters bound by name, every row stepped and every value read as what it is
// stored as (an integer as an integer, a text's bytes), and the statement reset; on PostgreSQL
// the same statement in one PQexecParams (the whole result in one go, text format; the service
// too sends an unnamed statement each time). On both every byte of every text is summed, as
// any consumer of the rows looks at them (the sqlite3 shell writing them to /dev/null does
// more). It writes no reply, checks no limit and runs no transaction: the ratio is what the
// service adds to the fetch itself. Rounds alternate between the two; medians are compared. A
// call of a few microseconds is timed as a batch of calls of the same count on both sides
// (about 10 ms), so that the clock's own cost and a single cold call do not decide its ratio,
// in at least 15 rounds.
//
// On PostgreSQL at 1M account sets the overview's plan (--explain ProcessOverview) hashes the
// joins in parallel and sorts the result, spilling the sort to disk at the default work_mem.
// Neither an index of a day's stages in account-set order (the planner keeps the sort, which
// is cheaper than ordered index scans; forced, they take 1.4-1.5 s against 0.95-1.2 s) nor
// 64 MB of work_mem (the sort in memory, about 5 % faster) pays for itself, so the schema and
// the transaction's settings stay as they are.

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/service/DemoData.h"
#include "host/service/SqlBusinessService.h"
#include "platform/data/Exceptions.h"
#include "tests/support/TestPgServer.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr std::int32_t kDate = 46013;

// What the baselines read goes here, so that no read is left out.
volatile std::size_t g_sink = 0;

struct Call {
    const char *method;
    std::vector<std::pair<std::string, std::string>> params;
};

// One call of each read method, on the demo data's own keys.
std::vector<Call> calls() {
    const std::string date = std::to_string(kDate);
    return {
        {"ProcessOverview", {{"Ywrq", date}}},
        {"ProcessException", {{"Ywrq", date}}},
        {"ZZJDZL_Chart_List", {{"Ywrq", date}}},
        {"Account_Set_List", {}},
        {"Stage_Account_List", {{"Ywrq", date}, {"Stage", "1"}}},
        {"Person_Account_List", {{"Ywrq", date}, {"Fzr", "fzr02"}, {"Finished", "0"}}},
        {"Get_Account_SysParam", {{"FundID", "0"}, {"Param", "XTCS_ZZJDSXSJ"}, {"Default", "5"}}},
        {"Get_Database_Date", {}},
        {"Get_Dictionary", {{"DictName", "用户列表"}}},
        {"Person_List", {}},
        {"Get_Session_User", {}},
        {"Account_Set_Record", {{"Ztbh", "4"}}},
        {"Account_Set_History", {{"Ztbh", "4"}}},
    };
}

std::string requestText(const Call &c) {
    std::string text = "<Param";
    for (const auto &[name, value] : c.params)
        text += " " + name + "=\"" + value + "\"";
    return text + "/>";
}

// The value of a named placeholder in a call; the catalogue's types say how it is bound.
const std::string *valueOf(const Call &c, std::string_view name) {
    for (const auto &[n, v] : c.params) {
        if (n == name)
            return &v;
    }
    return nullptr;
}

// The baseline on SQLite.
class SqliteFetch {
public:
    explicit SqliteFetch(const QString &file) {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw Exception("sqlite3_open_v2 failed");
    }
    ~SqliteFetch() {
        for (const auto &[sql, st] : m_prepared)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    std::size_t fetch(const CatalogueMethod &m, const Call &c, std::size_t &rows) {
        const std::string &sql = m.statementFor("QSQLITE").sql;
        sqlite3_stmt *&st = m_prepared[sql];
        if (!st && sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw Exception(sqlite3_errmsg(m_db));
        for (const CatalogueParam &p : m.params) {
            const int index = sqlite3_bind_parameter_index(st, (":" + p.name).c_str());
            const std::string *v = valueOf(c, p.name);
            if (index == 0 || !v)
                continue;
            if (p.type == ParamType::Integer)
                sqlite3_bind_int64(st, index, std::stoll(*v));
            else
                sqlite3_bind_text(st, index, v->c_str(), static_cast<int>(v->size()),
                                  SQLITE_STATIC);
        }
        std::size_t bytes = 0;
        rows = 0;
        const int width = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < width; ++i) {
                switch (sqlite3_column_type(st, i)) {
                    case SQLITE_NULL:
                        break;
                    case SQLITE_INTEGER:
                        bytes += static_cast<std::size_t>(sqlite3_column_int64(st, i));
                        break;
                    case SQLITE_FLOAT:
                        bytes += static_cast<std::size_t>(sqlite3_column_double(st, i));
                        break;
                    default: {
                        const unsigned char *text = sqlite3_column_text(st, i);
                        const int length = sqlite3_column_bytes(st, i);
                        for (int k = 0; k < length; ++k)
                            bytes += text[k];
                    }
                }
            }
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return bytes;
    }

private:
    sqlite3 *m_db = nullptr;
    std::map<std::string, sqlite3_stmt *> m_prepared;
};

// The baseline on PostgreSQL.
class PostgresFetch {
public:
    explicit PostgresFetch(const DatabaseSettings &s) {
        const std::string info =
            "host=" + s.host.toStdString() + " port=" + std::to_string(s.port) +
            " user=" + s.user.toStdString() + " dbname=" + s.database.toStdString();
        m_conn = PQconnectdb(info.c_str());
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw Exception(PQerrorMessage(m_conn));
    }
    ~PostgresFetch() { PQfinish(m_conn); }
    void exec(const char *sql) {
        PGresult *r = PQexec(m_conn, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "%s: %s", sql, PQerrorMessage(m_conn));
        PQclear(r);
    }
    std::size_t fetch(const CatalogueMethod &m, const Call &c, std::size_t &rows,
                      const char *prefix = "") {
        const std::string sql = prefix + m.statementFor("QPSQL").sql;
        std::string numbered;
        std::vector<const char *> values;
        std::size_t copied = 0;
        forEachSqlPlaceholder(sql, [&](std::size_t at, std::size_t length, std::string_view name) {
            numbered.append(sql, copied, at - copied);
            const std::string *v = valueOf(c, name);
            values.push_back(v ? v->c_str() : nullptr);
            numbered += '$';
            numbered += std::to_string(values.size());
            copied = at + length;
        });
        numbered.append(sql, copied);
        PGresult *r = PQexecParams(m_conn, numbered.c_str(), static_cast<int>(values.size()),
                                   nullptr, values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw Exception(PQerrorMessage(m_conn));
        std::size_t sum = 0;
        const int n = PQntuples(r), width = PQnfields(r);
        for (int row = 0; row < n; ++row) {
            for (int i = 0; i < width; ++i) {
                const char *v = PQgetvalue(r, row, i);
                const int length = PQgetlength(r, row, i);
                for (int k = 0; k < length; ++k)
                    sum += static_cast<unsigned char>(v[k]);
            }
        }
        rows = static_cast<std::size_t>(n);
        if (*prefix) {
            for (int row = 0; row < n; ++row)
                std::printf("  %s\n", PQgetvalue(r, row, 0));
        }
        PQclear(r);
        return sum;
    }

private:
    PGconn *m_conn = nullptr;
};

struct Options {
    int rounds = 5;
    std::vector<int> sizes = {100'000, 1'000'000};
    QString pgState = qEnvironmentVariable("QV_TEST_PG_STATE");
    std::string explain;
    QStringList methods;  // empty: all
    bool sqlite = true;
    bool postgres = true;
};

Options g_options;

template <typename Fetch>
void benchDriver(const char *driver, int size, DatabaseSettings settings, Fetch &baseline,
                 int rounds) {
    // Every call a full read: a kept answer (refresh by change) would time a copy, not the read.
    settings.refresh = DatabaseSettings::Refresh::Full;
    SqlBusinessService service(
        ServiceCatalogue::loadFile(
            (QCoreApplication::applicationDirPath() + "/catalogue.xml").toStdString()),
        settings);
    for (const Call &c : calls()) {
        if (!g_options.methods.isEmpty() && !g_options.methods.contains(QLatin1String(c.method)))
            continue;
        const CatalogueMethod &m = *service.catalogue().find(c.method);
        const std::string request = requestText(c);
        std::vector<double> project, raw;
        std::size_t rows = 0, replyBytes = 0;
        int batch = 1;
        int count = rounds;
        // One round of each first: caches warm, reply sizes and the batch known.
        for (int r = -1; r < count; ++r) {
            std::string reply, error;
            auto t0 = Clock::now();
            for (int k = 0; k < batch; ++k) {
                if (service.call(c.method, request, reply, error) < 0)
                    throw Exception(std::string(c.method) + ": " + error);
            }
            const double p = msSince(t0) / batch;
            replyBytes = reply.size();
            reply = {};
            t0 = Clock::now();
            for (int k = 0; k < batch; ++k)
                g_sink = g_sink + baseline.fetch(m, c, rows);
            const double b = msSince(t0) / batch;
            if (r >= 0) {
                project.push_back(p);
                raw.push_back(b);
            } else {
                batch = std::clamp(static_cast<int>(10.0 / std::max(p, b)), 1, 100'000);
                // A round of batches takes about 20 ms: enough of them that a neighbour's burst
                // on a shared machine does not decide the median.
                if (batch > 1)
                    count = std::max(rounds, 15);
            }
        }
        const double p = median(project), b = median(raw);
        std::printf(
            "%-10s %8d  %-22s %8zu rows %8.1f MB  service %10.4f ms  raw fetch %10.4f ms  "
            "ratio %5.2f\n",
            driver, size, c.method, rows, static_cast<double>(replyBytes) / 1e6, p, b, p / b);
        std::fflush(stdout);
    }
}

Options parse(const QStringList &args) {
    Options o;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        const QString &a = args[i], v = args.value(i + 1);
        if (a == "--rounds")
            o.rounds = std::max(1, v.toInt());
        else if (a == "--pg-state")
            o.pgState = v;
        else if (a == "--methods")
            o.methods = v.split(',');
        else if (a == "--explain")
            o.explain = v.toStdString();
        else if (a == "--drivers") {
            o.sqlite = v.split(',').contains(QLatin1String("sqlite"));
            o.postgres = v.split(',').contains(QLatin1String("postgres"));
        } else if (a == "--sizes") {
            o.sizes.clear();
            for (const QString &n : v.split(','))
                o.sizes.push_back(std::clamp(n.toInt(), 1, kDemoMaxAccountSets));
        } else {
            std::fprintf(stderr,
                         "usage: bench_service_reads [--rounds N] [--sizes A,B] "
                         "[--pg-state FILE] [--methods A,B] [--explain METHOD] "
                         "[--drivers sqlite,postgres]\n");
            std::exit(2);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    g_options = parse(app.arguments());
    const Options &o = g_options;
    try {
        for (const int size : o.sizes) {
            const DemoDataOptions demo{size, 30, 1, kDate, 20};
            auto t0 = Clock::now();
            if (o.sqlite) {
                QTemporaryDir folder;
                DatabaseSettings sqlite;
                sqlite.database = folder.filePath(QStringLiteral("reads.sqlite"));
                createDemoDatabase(sqlite, demo);
                std::printf("SQLite: %d account sets made in %.1f s\n", size, msSince(t0) / 1000);
                SqliteFetch baseline(sqlite.database);
                benchDriver("SQLite", size, sqlite, baseline, o.rounds);
            }
            if (!o.postgres)
                continue;
            if (o.pgState.isEmpty()) {
                std::printf(
                    "PostgreSQL: skipped (no server: --pg-state FILE or "
                    "QV_TEST_PG_STATE)\n");
                continue;
            }
            qputenv("QV_TEST_PG_STATE", o.pgState.toLocal8Bit());
            const QString name = TestPgServer::createDatabase(QStringLiteral("readbench"));
            struct Drop {
                QString name;
                ~Drop() { TestPgServer::dropDatabase(name); }
            } drop{name};
            const DatabaseSettings pg = TestPgServer::get().settings(name);
            t0 = Clock::now();
            createDemoDatabase(pg, demo);
            std::printf("PostgreSQL: %d account sets made in %.1f s\n", size, msSince(t0) / 1000);
            PostgresFetch baseline(pg);
            // What autovacuum would have done by the time desktops read: statistics, and the
            // visibility map that lets index-only scans skip the table.
            baseline.exec(
                "VACUUM (ANALYZE) account_sets, account_stages, account_exceptions, "
                "persons_in_charge, dictionaries, sys_params");
            for (const Call &c : calls()) {
                if (c.method != o.explain)
                    continue;
                const ServiceCatalogue catalogue = ServiceCatalogue::loadFile(
                    (QCoreApplication::applicationDirPath() + "/catalogue.xml").toStdString());
                std::size_t rows = 0;
                std::printf("%s:\n", c.method);
                baseline.fetch(*catalogue.find(c.method), c, rows, "EXPLAIN (ANALYZE, BUFFERS) ");
            }
            benchDriver("PostgreSQL", size, pg, baseline, o.rounds);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_service_reads: %s\n", e.what());
        return 1;
    }
    return 0;
}
