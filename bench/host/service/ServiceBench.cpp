// The whole ProcessException round trip at 100,000 exceptions (SQL, rowset writer, reader)
// against the bare SQL walk of the same statement in the same run; and the demo generator.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <chrono>
#include <filesystem>

#include "bench/host/service/BenchDemoService.h"
#include "hostapi/keloLib.h"

namespace {

// Each pass times the service call plus parsing its reply into a recordset, then a walk of the
// catalogue's statement on a separate connection. The database is built before the loop, so its
// cost stays out of both figures. Times add up across passes and become averages at the end; the
// second benchmark times building a database itself.
void BM_ProcessExceptionRoundTrip_100k(benchmark::State &state) {
    const QString db = benchFile("exceptions.db");
    DemoDataOptions options;
    options.accountSets = 106'500;  // with every account set reporting: about 100,000 open
    options.exceptionPercent = 100;
    options.businessDate = 46013;
    const auto owned = benchDemoService(db, options);
    SqlBusinessService &service = *owned;
    const std::string sql = service.catalogue().find("ProcessException")->statement.sql;

    using Clock = std::chrono::steady_clock;
    double roundTrip = 0, bare = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::string reply, error;
        // A negative result means failure; after SkipWithError the loop must be left by hand.
        if (service.call("ProcessException", "<Param Ywrq=\"46013\" />", reply, error) < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        const RecordsetPtr rs = XmlToRecordSet(reply);
        // A null recordset shows up as -1 rows in the counter.
        rows = rs ? rs->RecordCount() : -1;
        auto t1 = Clock::now();
        {
            // Opening the connection falls inside the bare timing. The block makes conn and q go
            // out of scope before removeDatabase, which needs the connection no longer in use.
            QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", "bench-bare");
            conn.setDatabaseName(db);
            conn.open();
            QSqlQuery q(conn);
            q.setForwardOnly(true);
            q.prepare(QString::fromStdString(sql));
            // The same date the service call passes as Ywrq, so both sides select the same rows.
            q.bindValue(":Ywrq", 46013);
            q.exec();
            std::size_t sum = 0;
            while (q.next()) {
                // Turning each value into text and summing the lengths forces every cell to be
                // read.
                for (int i = 0; i < 6; ++i)
                    sum += static_cast<std::size_t>(q.value(i).toString().size());
            }
            benchmark::DoNotOptimize(sum);
        }
        QSqlDatabase::removeDatabase("bench-bare");
        auto t2 = Clock::now();
        roundTrip += std::chrono::duration<double, std::milli>(t1 - t0).count();
        bare += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["round_trip_ms"] = roundTrip / n;
    state.counters["bare_sql_ms"] = bare / n;
    // The pass count cancels out, so totals suffice: 900 ms against 300 ms gives 3.
    state.counters["ratio"] = roundTrip / bare;
    QFile::remove(db);
}
BENCHMARK(BM_ProcessExceptionRoundTrip_100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DemoData_1M(benchmark::State &state) {
    const QString db = benchFile("demo1m.db");
    DemoDataCounts counts;
    for (auto _ : state) {
        // Runs inside the timing, so that each build starts without an existing file.
        QFile::remove(db);
        DemoDataOptions options;
        options.accountSets = 1'000'000;
        options.businessDate = 46013;
        counts = createDemoDatabase(db, options);
    }
    state.counters["account_sets"] = counts.accountSets;
    state.counters["exceptions"] = counts.exceptions;
    QFile::remove(db);
}
BENCHMARK(BM_DemoData_1M)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
