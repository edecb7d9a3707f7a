// The views' first load on a demo database of 1,000 and of 1,000,000 account sets, through the
// SQL business service as qvhost runs it: how long the entry's work on the user-interface thread
// takes (frame made, initialised, worker started), the longest gap in that thread's event loop
// while the workers run (a 2 ms probe timer), and the hand-over with the chart build. The
// 1,000-set run is the baseline of the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "bench/support/StallProbe.h"
#include "host/service/DemoData.h"
#include "host/service/SqlBusinessService.h"
#include "hostapi/keloLib.h"
#include "platform/data/OleDate.h"
#include "progress/BackgroundWorker.h"
#include "progress/qvProgressFrame.h"
#include "progress/qvZZJDZLFrame.h"

namespace {

// One demo database per size for the whole run; removed at exit.
QString demoDatabase(int accountSets) {
    static std::map<int, std::unique_ptr<QFile>> made;
    auto &file = made[accountSets];
    if (!file) {
        const QString path =
            QDir::tempPath() +
            QStringLiteral("/qvbench-%1-accounts-%2.db").arg(getpid()).arg(accountSets);
        QFile::remove(path);
        DemoDataOptions options;
        options.accountSets = accountSets;
        options.persons = 40;
        options.businessDate = Trunc(oleDateNow());
        createDemoDatabase(path, options);
        file = std::make_unique<QFile>(path);
        std::atexit([] {
            for (auto &[size, f] : made)
                f->remove();
        });
    }
    return file->fileName();
}

// The business service on that demo database, installed behind the gateway.
std::unique_ptr<SqlBusinessService> demoService(int accountSets) {
    DatabaseSettings settings;
    settings.database = demoDatabase(accountSets);
    auto service = std::make_unique<SqlBusinessService>(
        ServiceCatalogue::loadFile(
            (QCoreApplication::applicationDirPath() + "/catalogue.xml").toStdString()),
        settings);
    SetBusinessService(service.get());
    return service;
}

void BM_BackgroundFirstLoad(benchmark::State &state) {
    const int accountSets = static_cast<int>(state.range(0));
    const std::unique_ptr<SqlBusinessService> service = demoService(accountSets);

    double entryMs = 0, worstGapMs = 0, loadMs = 0;
    double worstHandOverMs[2] = {0, 0};  // the progress view's, the overview's
    int round = 0;
    for (auto _ : state) {
        // The first round warms up what every process pays once (fonts, styles, the SQL
        // driver, the database's pages); the figures are the worst of the later rounds.
        const bool counted = round++ > 0;
        QWidget window;
        window.resize(1480, 760);
        window.show();
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        // The probe: the gap between two of its ticks is how long the loop could not run. The
        // gap that ends in a hand-over is the hand-over's (with up to one probe period before).
        qint64 lastTick = 0;
        double gap = 0;
        double handOver[2] = {0, 0};
        int pending = 2;
        QEventLoop loop;
        auto handedOver = [&](int which) {
            handOver[which] = static_cast<double>(clock.nsecsElapsed() - lastTick) / 1e6;
            lastTick = clock.nsecsElapsed();
            if (--pending == 0)
                loop.quit();
        };
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(2);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gap = std::max(gap, static_cast<double>(now - lastTick) / 1e6);
            lastTick = now;
        });

        const qint64 t0 = clock.nsecsElapsed();
        auto *progress = new TFrameProgress(&window);
        progress->setGeometry(0, 0, 1140, 740);
        progress->InitFrame(true);
        const qint64 t1 = clock.nsecsElapsed();
        auto *overview = new TFrameZZJDZL(&window);
        overview->setGeometry(1150, 0, 330, 740);
        overview->InitFrame(true);
        const qint64 t2 = clock.nsecsElapsed();
        QObject::connect(progress, &TProgressFrameBase::backgroundLoadApplied,
                         [&] { handedOver(0); });
        QObject::connect(overview, &TProgressFrameBase::backgroundLoadApplied,
                         [&] { handedOver(1); });
        progress->show();
        overview->show();
        lastTick = clock.nsecsElapsed();
        probe.start();
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        loop.exec();
        // The frames' first paint of their new data comes after the hand-over: count it.
        QCoreApplication::processEvents();
        const qint64 now = clock.nsecsElapsed();
        gap = std::max(gap, static_cast<double>(now - lastTick) / 1e6);
        probe.stop();
        if (pending != 0) {
            state.SkipWithError("the background loads did not hand over within 300 s");
            break;
        }
        if (counted) {
            entryMs = std::max(
                {entryMs, static_cast<double>(t1 - t0) / 1e6, static_cast<double>(t2 - t1) / 1e6});
            worstGapMs = std::max(worstGapMs, gap);
            for (int i : {0, 1})
                worstHandOverMs[i] = std::max(worstHandOverMs[i], handOver[i]);
            loadMs += static_cast<double>(now - t0) / 1e6;
        }
        delete progress;
        delete overview;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The workers free themselves; let them go before the next round.
        QDeadlineTimer limit(10000);
        while (TBackgroundWorker::liveCount() > 0 && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    SetBusinessService(nullptr);
    state.counters["entry_ms_max"] = entryMs;
    state.counters["ui_gap_ms_max"] = worstGapMs;
    state.counters["handover_progress_ms"] = worstHandOverMs[0];
    state.counters["handover_overview_ms"] = worstHandOverMs[1];
    state.counters["first_load_ms"] = loadMs / static_cast<double>(state.iterations() - 1);
}

// A timed reload of both views (the refresh image's click runs the same), once their first
// loads are in: the longest stall of the user-interface thread from the timer's tick until the
// reload is over, against the same reload done on the user-interface thread (LoadProgress and
// LoadOverview, how long they hold it) in the same run.
void BM_TimedReloadStall(benchmark::State &state) {
    const int accountSets = static_cast<int>(state.range(0));
    const std::unique_ptr<SqlBusinessService> service = demoService(accountSets);
    QWidget window;
    window.resize(1480, 760);
    auto *progress = new TFrameProgress(&window);
    progress->setGeometry(0, 0, 1140, 740);
    auto *overview = new TFrameZZJDZL(&window);
    overview->setGeometry(1150, 0, 330, 740);
    int pending = 2;
    QEventLoop loaded;
    for (TProgressFrameBase *frame : {static_cast<TProgressFrameBase *>(progress),
                                      static_cast<TProgressFrameBase *>(overview)}) {
        QObject::connect(frame, &TProgressFrameBase::backgroundLoadApplied, [&] {
            if (--pending == 0)
                loaded.quit();
        });
        frame->InitFrame(true);
    }
    window.show();
    QTimer::singleShot(300000, &loaded, &QEventLoop::quit);
    loaded.exec();

    double worstStall = 0, mainThread = 0;
    for (auto _ : state) {
        // The timer's own kick-off runs on this thread too: it counts as stall.
        StallProbe probe;
        probe.start();
        int reloading = 2;
        QEventLoop reloaded;
        std::vector<QMetaObject::Connection> watches;
        for (TProgressFrameBase *frame : {static_cast<TProgressFrameBase *>(progress),
                                          static_cast<TProgressFrameBase *>(overview)}) {
            watches.push_back(QObject::connect(frame, &TProgressFrameBase::reloadFinished, [&] {
                if (--reloading == 0)
                    reloaded.quit();
            }));
            frame->tmr1Timer();
        }
        QTimer::singleShot(300000, &reloaded, &QEventLoop::quit);
        reloaded.exec();
        QCoreApplication::processEvents();  // the repaint of the new data
        const double gap = probe.stop();
        for (const auto &watch : watches)
            QObject::disconnect(watch);
        worstStall = std::max(worstStall, gap);

        QElapsedTimer clock;
        clock.start();
        progress->LoadProgress();
        overview->LoadOverview();
        QCoreApplication::processEvents();
        mainThread += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    delete progress;
    delete overview;
    QDeadlineTimer limit(10000);
    while (TBackgroundWorker::liveCount() > 0 && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SetBusinessService(nullptr);
    state.counters["ui_stall_ms_max"] = worstStall;
    state.counters["main_thread_reload_ms"] = mainThread / static_cast<double>(state.iterations());
    state.counters["ratio"] = worstStall / (mainThread / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_TimedReloadStall)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK(BM_BackgroundFirstLoad)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
