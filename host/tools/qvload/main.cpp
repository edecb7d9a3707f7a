// qvload: N simulated desktops of one office against one database, for a bounded time each,
// with the throughput, the latency per business method, the errors and, checked in SQL
// afterwards, whether any concurrent update was lost or applied twice.

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "host/service/DatabaseConnection.h"
#include "host/service/DatabaseUrl.h"
#include "host/service/DemoData.h"
#include "host/service/ServiceDatabase.h"
#include "host/tools/qvload/Desktop.h"
#include "host/tools/qvload/DesktopService.h"
#include "host/tools/qvload/LoadOptions.h"
#include "host/tools/qvload/Replication.h"
#include "host/tools/qvload/StageProgress.h"
#include "host/tools/qvload/WriteAudit.h"
#include "hostapi/core/InstallPaths.h"
#include "hostapi/keloLib.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"

namespace {

using Clock = std::chrono::steady_clock;

// Flushed at each line because stdout is fully buffered when it goes to a file or pipe, and a run
// can be silent for a long time between lines.
void say(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// snprintf cuts text that would exceed the buffer instead of writing past it.
std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string perSecond(std::int64_t count, double seconds) {
    return fixed(static_cast<double>(count) / seconds, 1);
}

// Takes microseconds and prints milliseconds with one decimal: 1530 becomes "1.5".
std::string millis(std::int64_t micros) {
    return fixed(static_cast<double>(micros) / 1000.0, 1);
}

// Right-aligned in `width` terminal columns; a CJK character takes two.
std::string padded(const std::string &text, std::size_t width) {
    // Counted over code points, not UTF-8 bytes: "方法" is six bytes but four columns, so at width
    // 26 it gets 22 blanks. Text already as wide as the column is returned whole, never cut.
    std::size_t columns = 0;
    for (const char32_t c : QString::fromStdString(text).toUcs4())
        columns += c >= 0x1100 ? 2 : 1;
    return columns >= width ? text : std::string(width - columns, ' ') + text;
}

// A failed query, no row and a NULL all give 0, so the caller cannot tell them from a real zero.
std::int64_t countOf(const DatabaseSettings &settings, const char *sql) {
    ServiceDatabase database(settings, false);
    QSqlQuery q(database.db());
    return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0).toLongLong() : 0;
}

// The highest number, not the number of rows, because the stage progress draws its account sets
// from 1 up to this value.
int accountSetCount(const DatabaseSettings &settings) {
    return static_cast<int>(countOf(settings, "SELECT MAX(l_ztbh) FROM account_sets"));
}

// The day the demo data is for: the latest one with stages.
std::int32_t dataDay(const DatabaseSettings &settings) {
    // MAX over an empty table still returns one row, holding NULL, so the NULL test is what
    // detects a schema without data. A missing table fails the query and ends in the same message.
    ServiceDatabase database(settings, false);
    QSqlQuery q(database.db());
    if (!q.exec(QStringLiteral("SELECT MAX(l_ywrq), (SELECT COUNT(*) FROM account_sets) FROM "
                               "account_stages")) ||
        !q.next() || q.value(0).isNull())
        throw Exception("数据库中没有做账进度数据：请先用 --create-demo 创建演示数据");
    return q.value(0).toInt();
}

// The shipped catalogue and qvload's own method that names a desktop's backend process.
ServiceCatalogue loadCatalogue() {
    // The extra method is added to the XML text before parsing, so it becomes an ordinary
    // catalogue entry and the file on disk stays as it is.
    const QString path = QString::fromStdString(InstallFile(InstallKind::Data, kCatalogueFileName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) ||
        file.size() > static_cast<qint64>(ServiceCatalogue::kMaxCatalogueBytes))
        throw Exception("无法读取业务方法目录文件：" + path.toStdString());
    std::string xml = file.readAll().toStdString();
    // Searched from the end, so that the insertion goes just inside the root element, after the
    // existing methods.
    const std::size_t end = xml.rfind("</catalogue>");
    if (end == std::string::npos)
        throw Exception("业务方法目录无效：根元素应为 catalogue");
    // Both statements return three columns, so a reader can treat them alike. The general one
    // gives 0 and two NULLs; the PostgreSQL one gives the process id and the two ports that
    // identify the client's socket.
    xml.insert(
        end, std::string("<method name=\"") + kBackendPidMethod +
                 "\" access=\"read\"><sql>SELECT 0, NULL, NULL</sql><sql driver=\"QPSQL\">"
                 "SELECT pg_backend_pid(), inet_client_port(), inet_server_port()</sql></method>");
    return ServiceCatalogue::parse(xml);
}

// The scale converts units before dividing: 0.05 seconds over 10 calls at scale 1000 with two
// decimals gives "5.00". Without measured calls it prints a dash, which also avoids dividing by
// zero.
std::string perCall(double total, std::int64_t calls, double scale, int decimals) {
    return calls > 0 ? fixed(total * scale / static_cast<double>(calls), decimals) : "-";
}

// The refreshes begun once every desktop had its first answers (the full reads of all
// desktops started at once, which the table above counts too), listed apart.
void reportAfterStartUp(const LatencyLog &log, std::int64_t startedUp) {
    // Negative means that at least one desktop never had its first answers, so no moment separates
    // start-up from the rest.
    if (startedUp < 0) {
        say("启动之后的刷新：有桌面未拿到首次回复，不单列");
        return;
    }
    // Dividing microseconds by 1000 first makes millis print seconds: 2500000 becomes 2500 and
    // then "2.5".
    say("启动之后的刷新（" + millis(startedUp / 1000) +
        " 秒时所有桌面都已拿到首次回复；其后开始的刷新，已含在上表中）：");
    for (const auto &[name, m] : log.methods()) {
        std::vector<std::int64_t> after;
        for (const auto &[began, micros] : m.timed)
            if (began >= startedUp)
                after.push_back(micros);
        // Methods that are not refreshes have no timed entries and are skipped. A refresh method
        // with none after start-up still gets a line, with 0 samples.
        if (m.timed.empty())
            continue;
        const auto slowest = after.empty() ? 0 : *std::max_element(after.begin(), after.end());
        // The empty nine-column field stands under the main table's rate column, so the
        // percentiles line up with those above.
        say(padded(name, 26) + padded(std::to_string(after.size()), 9) + padded("", 9) +
            padded(millis(percentile(after, 0.50)), 10) +
            padded(millis(percentile(after, 0.99)), 10) + "   最慢 " + millis(slowest) + " ms");
    }
}

// Summed over all runs by main; any nonzero total makes the exit status 1.
struct RunTotals {
    std::int64_t errors = 0;
    std::int64_t audited = 0;  // lost + doubled + unreported
};

// Runs one round and reports it. The order matters: take the audit's snapshot, start the desktops,
// back office and lag sampler, wait for them, and only then compare the tables. An exception
// leaves the round without a report, but the futures from std::async wait for their threads when
// destroyed.
RunTotals runOffice(const LoadOptions &options, const ServiceCatalogue &catalogue,
                    const DatabaseSettings &settings, int desktops, std::int32_t day,
                    int accountSets) {
    // Read from the primary, since a standby could still be replaying an earlier round's writes
    // and give a stale starting state.
    const WriteAudit audit(primaryOf(settings), day);
    // Rounded down, but at least one if any share is asked for: 10 desktops at 20 percent give 2,
    // at 5 percent 1, at 0 percent none.
    const int writers =
        std::max(options.writerPercent > 0 ? 1 : 0, desktops * options.writerPercent / 100);
    // Writers alternate by number, clearers on the even ones: with 3 writers, desktops 0 and 2
    // clear and desktop 1 verifies. The halves printed here must match the roles assigned in the
    // loop below.
    say("== " + std::to_string(desktops) + " 个桌面（其中 " + std::to_string((writers + 1) / 2) +
        " 个清除异常，" + std::to_string(writers / 2) + " 个复核账套），" +
        std::to_string(options.seconds) + " 秒，每 " + std::to_string(options.periodMs) +
        " 毫秒刷新；当日开放异常 " + std::to_string(audit.openAtStart()) + " 项");
    const double stageRate =
        options.stageChanges < 0 ? realisticStageRate(accountSets) : options.stageChanges;

    // Taken after the audit's snapshot, so that reading the tables does not use up the run. All
    // desktops get the same start and end.
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(options.seconds);
    std::vector<std::future<DesktopResult>> running;
    for (int i = 0; i < desktops; ++i) {
        DesktopPlan plan;
        plan.id = i;
        // The writers are the lowest numbers; every desktop from `writers` on only looks.
        plan.role = i >= writers ? DesktopRole::Viewer
                    : i % 2 == 0 ? DesktopRole::Clearer
                                 : DesktopRole::Verifier;
        plan.periodMs = options.periodMs;
        plan.businessDay = day;
        plan.postgres = settings.kind() == DatabaseKind::Postgres;
        plan.start = start;
        plan.end = end;
        // The plan is copied into its thread, but these two are pointers. Both objects belong to
        // the caller and must outlive every desktop, which holds because this function does not
        // return before the futures are finished.
        plan.catalogue = &catalogue;
        plan.settings = &settings;
        // The explicit policy gives each desktop its own thread at once; the default one may defer
        // the work until get() and run the desktops one by one.
        running.push_back(std::async(std::launch::async, runDesktop, plan));
    }
    // Stage changes are writes, so this thread connects to the primary even when desktops read
    // from standbys.
    std::future<StageProgressResult> progress =
        std::async(std::launch::async, runStageProgress, primaryOf(settings), day, accountSets,
                   stageRate, end);
    const std::vector<DatabaseSettings> standbys = standbysOf(settings);
    std::future<ReplicationLag> lagging =
        std::async(std::launch::async, sampleReplicationLag, primaryOf(settings), standbys, end);
    LatencyLog log;
    std::vector<std::string> cleared;
    std::vector<std::pair<int, int>> verifications;
    int connectFailures = 0;
    std::int64_t startedUp = 0;  // when every desktop had its first answers, into the run
    std::int64_t slowestConnectFailure = 0;
    std::string connectError;
    for (auto &f : running) {
        // Results are collected in launch order, so the loop lasts as long as the slowest desktop.
        // An exception in a desktop's thread is raised again here.
        DesktopResult r = f.get();
        log.merge(std::move(r.log));
        cleared.insert(cleared.end(), r.cleared.begin(), r.cleared.end());
        verifications.insert(verifications.end(), r.verifications.begin(), r.verifications.end());
        // The latest of the first answers, with -1 sticking once seen: 800000 and 1200000 give
        // 1200000, and a following -1 makes the result -1 for good.
        startedUp =
            r.firstAnswersAt < 0 || startedUp < 0 ? -1 : std::max(startedUp, r.firstAnswersAt);
        if (r.connectFailed) {
            ++connectFailures;
            slowestConnectFailure = std::max(slowestConnectFailure, r.connectFailMicros);
            connectError = r.connectError;
        }
    }
    const StageProgressResult stages = progress.get();
    // Measured once the desktops and the back office have finished, not taken from the option:
    // calls still under way at the end time are counted as requests, so their time must count too.
    const double seconds =
        std::chrono::duration_cast<std::chrono::duration<double>>(Clock::now() - start).count();

    RunTotals totals;
    say(padded("方法", 26) + padded("请求", 9) + padded("每秒", 9) + padded("p50 ms", 10) +
        padded("p99 ms", 10) + padded("错误", 7) + padded("冲突", 7) +
        padded(settings.kind() == DatabaseKind::Postgres ? "服务器CPU ms/次" : "CPU ms/次", 17) +
        padded("收到 KB/次", 12) + padded("回复 KB/次", 12));
    std::int64_t requests = 0;
    // A copy, because percentile sorts the samples it is given and the log is only readable here.
    for (auto [name, m] : log.methods()) {
        // The samples cover successes only, so errors and conflicts are added to get the requests.
        // The percentiles therefore say nothing about how long failed calls took.
        const auto n = static_cast<std::int64_t>(m.micros.size());
        requests += n + m.errors + m.conflicts;
        // Conflicts stay out of the failures: a write refused because another desktop came first
        // is an expected result of the load.
        totals.errors += m.errors;
        say(padded(name, 26) + padded(std::to_string(n + m.errors + m.conflicts), 9) +
            padded(perSecond(n + m.errors + m.conflicts, seconds), 9) +
            padded(millis(percentile(m.micros, 0.50)), 10) +
            padded(millis(percentile(m.micros, 0.99)), 10) + padded(std::to_string(m.errors), 7) +
            padded(std::to_string(m.conflicts), 7) +
            padded(perCall(m.serverCpuSeconds, m.measured, 1000.0, 2), 17) +
            padded(settings.kind() == DatabaseKind::Postgres
                       ? perCall(static_cast<double>(m.serverBytes), m.measured, 1.0 / 1024, 1)
                       : "-",
                   12) +
            padded(perCall(static_cast<double>(m.replyBytes), m.measured, 1.0 / 1024, 1), 12));
        if (m.errors > 0)
            say("  首个错误：" + m.firstError);
    }
    say(padded("合计", 26) + padded(std::to_string(requests), 9) +
        padded(perSecond(requests, seconds), 9));
    reportAfterStartUp(log, startedUp);
    if (connectFailures > 0) {
        // These desktops count as errors for the exit status, one each, although they appear in no
        // row of the table.
        totals.errors += connectFailures;
        say("无法连接的桌面：" + std::to_string(connectFailures) + "，最慢 " +
            millis(slowestConnectFailure) + " ms 得知：" + connectError);
    }
    say("做账进度：推进 " + std::to_string(stages.changes) + " 次（每秒 " +
        perSecond(stages.changes, seconds) + "），失败 " + std::to_string(stages.failures) +
        (stages.failures > 0 ? "：" + stages.firstError : ""));
    totals.errors += stages.failures;
    // Waited for even without standbys, when the sampler returns at once with no samples. It is a
    // local copy that percentile can sort.
    ReplicationLag lag = lagging.get();
    if (!standbys.empty())
        say("备用服务器重放延迟：p50 " + std::to_string(percentile(lag.millis, 0.50)) +
            " ms，最大 " +
            std::to_string(
                lag.millis.empty() ? 0 : *std::max_element(lag.millis.begin(), lag.millis.end())) +
            " ms（采样 " + std::to_string(lag.millis.size()) + " 次，无应答 " +
            std::to_string(lag.unreachable) + " 次）");
    // The desktops and the back office have ended by now, so the tables no longer change under the
    // check. It reads the primary, as the snapshot did.
    const AuditOutcome clears = audit.checkClears(cleared);
    const AuditOutcome verified = audit.checkVerifications(verifications);
    // Confirmed records are left out: only deviations add to the total that decides the exit
    // status.
    for (const AuditOutcome &o : {clears, verified})
        totals.audited += o.lost + o.doubled + o.unreported;
    say("核对清除：告知成功 " + std::to_string(cleared.size()) + " 次，表中确认 " +
        std::to_string(clears.confirmed) + " 项，丢失 " + std::to_string(clears.lost) + "，重复 " +
        std::to_string(clears.doubled) + "，未告知的修改 " + std::to_string(clears.unreported));
    say("核对复核：告知成功 " + std::to_string(verifications.size()) + " 次，" +
        std::to_string(verified.confirmed) + " 个账套的状态与之相符，丢失 " +
        std::to_string(verified.lost) + "，重复 " + std::to_string(verified.doubled) +
        "，未告知的修改 " + std::to_string(verified.unreported));
    return totals;
}

}  // namespace

int main(int argc, char **argv) {
    // Has to exist before the arguments are read through Qt below, and before Qt loads a database
    // driver plug-in.
    QCoreApplication app(argc, argv);
    LoadOptions options;
    try {
        options = ParseLoadOptions(QCoreApplication::arguments());
    } catch (const std::exception &e) {
        // A bad command line exits with 2, whereas a failure later on exits with 1, so scripts can
        // tell them apart. The usage text ends with its own newline.
        std::fprintf(stderr, "qvload: %s\n%s", e.what(), LoadUsage().toUtf8().constData());
        return 2;
    }
    if (options.help) {
        std::printf("%s", LoadUsage().toUtf8().constData());
        return 0;
    }
    try {
        DatabaseSettings settings;
        // Anything not recognised as a database URL is taken as a database name, such as the path
        // of a SQLite file.
        if (isDatabaseUrl(options.database))
            settings = parseDatabaseUrl(options.database);
        else
            settings.database = options.database;
        if (options.createDemo) {
            DemoDataOptions demo;
            demo.accountSets = options.accountSets;
            // One person for every 500 account sets, but at least 6: 100000 sets give 200 persons,
            // 1000 sets give 6 rather than 2.
            demo.persons = std::max(6, options.accountSets / 500);
            demo.businessDate = Trunc(oleDateNow());
            const Clock::time_point start = Clock::now();
            const DemoDataCounts counts = createDemoDatabase(primaryOf(settings), demo);
            // The planner's statistics now, not when autovacuum comes to it: without them the
            // first minute's refreshes are planned for empty tables (40 ms instead of 2 ms for
            // ProcessException at 100,000 account sets).
            ServiceDatabase(primaryOf(settings), false)
                .exec(settings.kind() == DatabaseKind::Postgres
                          ? QStringLiteral("ANALYZE account_sets, account_stages, "
                                           "account_exceptions, persons_in_charge")
                          : QStringLiteral("ANALYZE"));
            say("演示数据：" + std::to_string(counts.accountSets) + " 个账套，" +
                std::to_string(counts.exceptions) + " 项异常，用时 " +
                fixed(std::chrono::duration<double>(Clock::now() - start).count(), 1) + " 秒");
        }
        // The desktops read the standbys: they start when those have the data.
        if (options.createDemo && !waitForReplay(settings, std::chrono::minutes(5)))
            throw Exception("备用服务器五分钟内未重放完演示数据");
        // Read after the demo data is in place and from the primary, so it sees data created a
        // moment ago.
        const std::int32_t day = dataDay(primaryOf(settings));
        say("数据库：" + describeDatabase(settings).toStdString() +
            "，业务日期 Ywrq=" + std::to_string(day));

        const ServiceCatalogue catalogue = loadCatalogue();
        PerDesktopService service;
        // Only a pointer is handed over, and the one service stays registered across all rounds.
        // It must be withdrawn before the object goes out of scope.
        SetBusinessService(&service);
        RunTotals all;
        for (const int desktops : options.desktops) {
            // Each round takes a new snapshot of the same database, so exceptions cleared in one
            // round are no longer open at the start of the next. The rounds follow the order of
            // the list.
            const RunTotals t = runOffice(options, catalogue, settings, desktops, day,
                                          accountSetCount(primaryOf(settings)));
            all.errors += t.errors;
            all.audited += t.audited;
        }
        SetBusinessService(nullptr);
        // Zero requires every round to be free of errors and of audit deviations; a single one
        // gives 1 even though the report was printed in full.
        return all.errors == 0 && all.audited == 0 ? 0 : 1;
    } catch (const std::exception &e) {
        // Withdraws the service on the failure path too; when the exception came before the
        // registration, this changes nothing.
        SetBusinessService(nullptr);
        std::fprintf(stderr, "qvload: %s\n", e.what());
        return 1;
    }
}
