// Recordset hot paths, each beside a baseline measured in the same run: the filtered count
// against a plain loop over the same cells, the text sort against std::stable_sort of the
// same keys (real names, random keys, one long shared prefix), and the backward delete walk at
// two sizes (its time should grow as n log n).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/platform/data/StableSortBaseline.h"
#include "host/service/DemoData.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/OleDate.h"
#include "platform/data/Recordset.h"

namespace {

constexpr int kMillion = 1'000'000;

std::string nameFor(std::uint32_t i) {
    // Spread keys so that the sort has real work: a pseudo-random number in the text.
    const std::uint32_t scrambled = (i * 2654435761u) % 1000003u;
    return "账套" + std::to_string(scrambled);
}

RecordsetPtr buildRows(int rows) {
    auto rs = Recordset::create({
        {"l_ztbh", RsType::Integer},
        {"vc_name", RsType::Text},
        {"l_type", RsType::Integer},
        {"en_amount", RsType::Numeric, 18, 4},
        {"d_date", RsType::Date},
        {"vc_source", RsType::Text},
    });
    rs->reserve(static_cast<std::size_t>(rows));
    const double day = *encodeOleDate({2026, 12, 22});
    for (int i = 0; i < rows; ++i) {
        const auto u = static_cast<std::uint32_t>(i);
        rs->appendRow(
            {i, nameFor(u), static_cast<int>(u % 9) - 1, i * 0.25, Variant::fromDate(day - i % 30),
             i % 7 == 0 ? Variant("一个较长的来源说明文本，超过内联长度") : Variant("xml")});
    }
    return rs;
}

const RecordsetPtr &millionRows() {
    static const RecordsetPtr rows = buildRows(kMillion);  // shared, read-only fixture
    return rows;
}

// The cells of one column as a plain vector, for the baselines.
std::vector<Variant> columnCopy(const RecordsetPtr &rs, int field) {
    std::vector<Variant> cells;
    cells.reserve(static_cast<std::size_t>(rs->RecordCount()));
    for (std::int64_t p = 1; p <= rs->RecordCount(); ++p)
        cells.push_back(rs->valueAt(p, field));
    return cells;
}

std::int64_t plainCount(const std::vector<Variant> &cells) {
    std::int64_t n = 0;
    for (const Variant &v : cells)
        n += v.type() == VarType::Integer && v.asIntUnchecked() == 3;
    return n;
}

void BM_FilterCount(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    auto rs = millionRows()->Clone();
    double filtered = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rs->setFilter("l_type=3");
        benchmark::DoNotOptimize(rs->RecordCount());
        filtered += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The baseline timed in the same run, so the ratio is printed with the figure.
    const std::vector<Variant> cells = columnCopy(millionRows(), 2);
    constexpr int kReps = 20;
    const auto start = Clock::now();
    for (int i = 0; i < kReps; ++i)
        benchmark::DoNotOptimize(plainCount(cells));
    const double baseline = std::chrono::duration<double>(Clock::now() - start).count() / kReps;
    const double ours = filtered / static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rs->RecordCount());
    state.counters["plain_loop_ms"] = baseline * 1e3;
    state.counters["x_plain_loop"] = ours / baseline;
}
BENCHMARK(BM_FilterCount)->Unit(benchmark::kMillisecond);

void BM_FilterCount_PlainLoopBaseline(benchmark::State &state) {
    const std::vector<Variant> cells = columnCopy(millionRows(), 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(plainCount(cells));
}
BENCHMARK(BM_FilterCount_PlainLoopBaseline)->Unit(benchmark::kMillisecond);

// The text-sort keys, a million of each kind: the account-set names of the demo database, random
// keys, and keys that all share one long prefix.
enum SortKeys { kDemoNames, kRandomKeys, kLongSharedPrefix };

const RecordsetPtr &sortRows(int kind) {
    static std::map<int, RecordsetPtr> rows;
    RecordsetPtr &rs = rows[kind];
    if (rs)
        return rs;
    std::vector<std::string> keys;
    if (kind == kDemoNames) {
        DemoDataOptions options;
        options.accountSets = kMillion;
        keys = demoAccountSetNames(options);
    } else {
        std::uint64_t state = 42;
        const std::string prefix = kind == kLongSharedPrefix
                                       ? "长江成长混合型证券投资基金二〇二六年第一季度定期报告附表"
                                       : "";
        for (int i = 0; i < kMillion; ++i) {
            std::string key = prefix;
            for (int c = 0; c < 10; ++c) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                key +=
                    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"[state >> 58];
            }
            keys.push_back(std::move(key));
        }
    }
    rs = Recordset::create({{"l_ztbh", RsType::Integer}, {"vc_name", RsType::Text}});
    rs->reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        rs->appendRow({static_cast<int>(i), Variant(keys[i])});
    return rs;
}

void BM_SortByText(benchmark::State &state) {
    TimeSortAgainstStableSort(state, sortRows(static_cast<int>(state.range(0)))->Clone(), "vc_name",
                              1);
}
BENCHMARK(BM_SortByText)
    ->ArgName("keys")
    ->Arg(kDemoNames)
    ->Arg(kRandomKeys)
    ->Arg(kLongSharedPrefix)
    ->Unit(benchmark::kMillisecond);

void BM_SortByText_StableSortBaseline(benchmark::State &state) {
    const std::vector<Variant> cells = columnCopy(sortRows(static_cast<int>(state.range(0))), 1);
    std::vector<std::string_view> keys;
    for (auto _ : state) {
        state.PauseTiming();
        keys.clear();
        for (const Variant &v : cells)
            keys.push_back(v.textView());
        state.ResumeTiming();
        std::stable_sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_SortByText_StableSortBaseline)
    ->ArgName("keys")
    ->Arg(kDemoNames)
    ->Arg(kRandomKeys)
    ->Arg(kLongSharedPrefix)
    ->Unit(benchmark::kMillisecond);

// Every second row deleted, walking backwards from the last, through the recordset.
void BM_DeleteWalkBackwards(benchmark::State &state) {
    const auto rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rs = buildRows(rows);
        state.ResumeTiming();
        for (int position = rows; position >= 1; position -= 2) {
            rs->setAbsolutePosition(position);
            rs->Delete();
        }
        if (rs->RecordCount() != rows / 2)
            state.SkipWithError("the walk did not delete every second row");
        state.PauseTiming();
        rs.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteWalkBackwards)->Arg(100'000)->Arg(kMillion)->Unit(benchmark::kMillisecond);

// The same walk through a dataset, as the frame's condition filter does it.
void BM_DeleteWalkBackwards_DataSet(benchmark::State &state) {
    const auto rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TADODataSet ds;
        ds.setRecordset(buildRows(rows));
        state.ResumeTiming();
        // As the frame's condition filter: a failing record is deleted and the cursor lands
        // on the following one, already kept, which steps back past it.
        ds.Last();
        while (!ds.Bof()) {
            if (ds.fieldValue(0).asIntUnchecked() % 2 == 0)
                ds.Delete();
            else
                ds.Prior();
        }
        if (ds.RecordCount() != rows / 2)
            state.SkipWithError("the walk did not delete every second row");
        state.PauseTiming();
        ds.setRecordset(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteWalkBackwards_DataSet)
    ->Arg(100'000)
    ->Arg(kMillion)
    ->Unit(benchmark::kMillisecond);

void BM_BuildMillionRows(benchmark::State &state) {
    for (auto _ : state) {
        auto rs = buildRows(kMillion);
        benchmark::DoNotOptimize(rs->RecordCount());
        state.PauseTiming();
        rs.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMillionRows)->Unit(benchmark::kMillisecond);

// Heap taken by 100,000 rows against the size of a rowset reply carrying them.
void BM_MemoryOf100kRows(benchmark::State &state) {
    constexpr int kRows = 100'000;
    std::size_t xmlBytes = 0;
    for (int i = 0; i < kRows; ++i) {
        char row[512];
        const auto u = static_cast<std::uint32_t>(i);
        const int n =
            std::snprintf(row, sizeof row,
                          "<z:row l_ztbh=\"%d\" vc_name=\"%s\" l_type=\"%d\" en_amount=\"%.4f\" "
                          "d_date=\"2026-12-%02dT00:00:00\" vc_source=\"%s\"/>\n",
                          i, nameFor(u).c_str(), static_cast<int>(u % 9) - 1, i * 0.25, 1 + i % 28,
                          i % 7 == 0 ? "一个较长的来源说明文本，超过内联长度" : "xml");
        xmlBytes += static_cast<std::size_t>(n);
    }
    double ratio = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto rs = buildRows(kRows);
        const std::size_t after = mallinfo2().uordblks;
        ratio = static_cast<double>(after - before) / static_cast<double>(xmlBytes);
        benchmark::DoNotOptimize(rs->RecordCount());
    }
    state.counters["xml_bytes"] = static_cast<double>(xmlBytes);
    state.counters["heap_per_xml_byte"] = ratio;
}
BENCHMARK(BM_MemoryOf100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
