// A list of a million account sets sorted by name (the Chinese collation) reloaded through
// RefreshData, as a host view's timed reload or "刷新" hands its rows over: the longest stall
// of the user-interface thread (a 2 ms probe timer) from the moment the rows are read until
// they are bound, the current record, selection and top row found again and the grid painted.
// Worker: the loader sorts the rows on its thread with the frame's ReloadSort, the hand-over
// has nothing to sort. Baseline, in the same run: the same rows handed over unsorted, which
// the frame sorts on the user-interface thread (what every reload did before).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <random>
#include <string>
#include <thread>

#include "bench/support/StallProbe.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/TextPool.h"
#include "platform/widgets/ColumnEh.h"
#include "platform/widgets/DBGridEh.h"

namespace {

constexpr int kMillion = 1'000'000;

// Fund names as the demo database has them: a place, a theme, a kind, a number.
RecordsetPtr fundRows() {
    static const char *const kPlaces[] = {"珠江", "松花江", "长江", "黄河", "泰山", "华山",
                                          "东方", "南方",   "西部", "北方", "中原", "海峡"};
    static const char *const kThemes[] = {"债券增强", "医疗健康", "中证500指数", "新能源",
                                          "消费升级", "科技创新", "稳健收益",    "价值精选"};
    static const char *const kKinds[] = {"债券型证券投资基金", "混合型证券投资基金",
                                         "股票型证券投资基金", "货币市场基金"};
    std::mt19937 random(20261226);
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer}, {"vc_name", RsType::Text}});
    rs->reserve(kMillion);
    TextPool names;  // as the reply reader makes them
    for (int i = 1; i <= kMillion; ++i) {
        std::string name = kPlaces[random() % std::size(kPlaces)];
        name += kThemes[random() % std::size(kThemes)];
        name += kKinds[random() % std::size(kKinds)];
        name += "（" + std::to_string(random() % 100000) + "）";
        rs->appendRow({Variant(i), names.make(name)});
    }
    return rs;
}

struct SortedList {
    TBaseListFrame frame;
    TADODataSet data;
    RecordsetPtr arrived;

    SortedList() {
        frame.resize(900, 600);
        frame.setLookField("l_ztbh");
        frame.setOnRefresh({&frame, [this](TDataSet *&ds) {
                                data.setRecordset(std::move(arrived));
                                ds = &data;
                            }});
        arrived = fundRows();
        frame.RefreshData();
        TColumnEh *name = frame.FindColumn("vc_name", true);
        frame.setSortEnabled(true);
        frame.setMultiSelect(true);
        frame.DBGridEh1TitleBtnClick(frame.DBGridEh1(), name->Index(), name);
        data.setRecNo(kMillion / 2);
        frame.show();
    }

    // One reload; the longest stall of this thread meanwhile, in milliseconds.
    double reload(bool sortOnWorker) {
        RecordsetPtr rows = fundRows();
        const std::string sort = sortOnWorker ? frame.ReloadSort() : std::string();
        StallProbe probe;
        probe.start();
        std::atomic<bool> sorted{false};
        std::thread loader([&] {
            if (!sort.empty())
                rows->setSort(sort);
            sorted = true;
        });
        while (!sorted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        loader.join();
        QTimer::singleShot(0, &frame, [&] {
            arrived = std::move(rows);
            frame.RefreshData();
        });
        QCoreApplication::processEvents();
        frame.repaint();
        QCoreApplication::processEvents();
        return probe.stop();
    }
};

void BM_SortedReloadStall_1M(benchmark::State &state) {
    SortedList list;
    double worker = 0, ui = 0;
    for (auto _ : state) {
        worker = std::max(worker, list.reload(true));
        ui = std::max(ui, list.reload(false));
    }
    if (list.data.Sort() != "vc_name ASC")
        state.SkipWithError("the list lost its sort");
    state.counters["stall_worker_ms"] = worker;
    state.counters["stall_ui_sort_ms"] = ui;
    state.counters["ratio"] = ui > 0 ? worker / ui : 0;
}
BENCHMARK(BM_SortedReloadStall_1M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
