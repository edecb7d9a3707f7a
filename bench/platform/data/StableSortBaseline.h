#pragma once

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/data/Recordset.h"
#include "platform/data/Variant.h"

// The baseline of the text-sort benchmarks, timed in the same run: std::stable_sort of the
// cells' texts, the mean of a few rounds, in seconds.
inline double StableSortSeconds(const std::vector<Variant> &cells) {
    constexpr int kReps = 3;
    std::vector<std::string_view> keys;
    keys.reserve(cells.size());
    double total = 0;
    for (int i = 0; i < kReps; ++i) {
        keys.clear();
        for (const Variant &v : cells)
            keys.push_back(v.textView());
        const auto start = std::chrono::steady_clock::now();
        std::stable_sort(keys.begin(), keys.end());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(keys.data());
    }
    return total / kReps;
}

// Times `rs->setSort(sort)` in the benchmark's loop (the order undone between rounds, untimed)
// and reports it beside StableSortSeconds of the same column's texts: the counters
// stable_sort_ms and x_stable_sort.
inline void TimeSortAgainstStableSort(benchmark::State &state, const RecordsetPtr &rs,
                                      const char *sort, int field) {
    using Clock = std::chrono::steady_clock;
    double sorted = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rs->setSort(sort);
        benchmark::DoNotOptimize(rs->AbsolutePosition());
        sorted += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        rs->setSort("");
        state.ResumeTiming();
    }
    std::vector<Variant> cells;
    cells.reserve(static_cast<std::size_t>(rs->RecordCount()));
    for (std::int64_t p = 1; p <= rs->RecordCount(); ++p)
        cells.push_back(rs->valueAt(p, field));
    const double baseline = StableSortSeconds(cells);
    state.counters["stable_sort_ms"] = baseline * 1e3;
    state.counters["x_stable_sort"] = sorted / static_cast<double>(state.iterations()) / baseline;
}
