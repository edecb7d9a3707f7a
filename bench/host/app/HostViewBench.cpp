// A host view of 100,000 account sets: from the click's open() until the rows are bound and
// painted, with the longest stall of the user-interface thread meanwhile (a 2 ms probe timer);
// the baseline of the same run is the view's request alone (business method and reply read).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "bench/host/service/BenchDemoService.h"
#include "host/app/HostViewWindow.h"
#include "host/app/HostViews.h"
#include "hostapi/keloLib.h"

namespace {

constexpr int kAccountSets = 100'000;
constexpr std::int32_t kDay = 46013;

void BM_HostViewOpenAndFill_100k(benchmark::State &state) {
    const QString db = benchFile("view.db");
    DemoDataOptions options;
    options.accountSets = kAccountSets;
    options.businessDate = kDay;
    const auto owned = benchDemoService(db, options);
    SqlBusinessService &service = *owned;
    SetBusinessService(&service);
    // The day after the demo day has no stages yet: every account set has not started.
    HostViewRequest request;
    request.day = kDay + 1;
    request.stage = 1;

    QWidget owner;
    double view = 0, bare = 0, stall = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            HostViews views(&owner);
            HostViewWindow *window = views.open(request);
            QElapsedTimer gap;
            gap.start();
            QTimer probe;
            probe.setInterval(2);
            QObject::connect(&probe, &QTimer::timeout, [&] {
                stall = std::max(stall, static_cast<double>(gap.nsecsElapsed()) / 1e6);
                gap.restart();
            });
            probe.start();
            const QDeadlineTimer limit(60000);
            while (window->loading() && !limit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            probe.stop();
            window->repaint();
            rows = window->recordCount();
            view += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
        clock.restart();
        Variant reply;
        std::string error;
        BussinessMethod(request.method(), request.param(), reply, error);
        const RecordsetPtr rs = XmlToRecordSet(reply.takeString());
        benchmark::DoNotOptimize(rs);
        bare += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    SetBusinessService(nullptr);
    const auto n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["view_ms"] = view / n;
    state.counters["request_ms"] = bare / n;
    state.counters["ratio"] = view / bare;
    state.counters["max_ui_stall_ms"] = stall;
    QFile::remove(db);
}
BENCHMARK(BM_HostViewOpenAndFill_100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
