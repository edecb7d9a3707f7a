#pragma once

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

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
