// TVariantList.IndexOf at 1,000,000 entries against a plain hash map of the same values, and
// against the same list at 1,000 entries. Each probe is built right before its lookup, as a
// caller builds a record's node identity; the rest of the 1M/1k difference is the caches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <unordered_map>
#include <vector>

#include "hostapi/qvLib.h"

namespace {

Variant keyOf(int i) {
    // Node identities as the list frame makes them: (account set, error code, error text).
    return Variant::array({Variant(i), Variant(-90001 - i % 20), Variant("科目余额为负")});
}

// The same seed for every container, so each is timed on the same lookups.
std::vector<int> probeIndexes(int entries, int lookups) {
    std::mt19937 rng(1);
    std::vector<int> probes;
    for (int i = 0; i < lookups; ++i)
        probes.push_back(static_cast<int>(rng() % static_cast<unsigned>(entries)));
    return probes;
}

double indexOfNanos(int entries, int lookups, std::size_t &found) {
    TVariantList list;
    for (int i = 0; i < entries; ++i)
        list.Add(keyOf(i));
    const std::vector<int> probes = probeIndexes(entries, lookups);
    const auto t0 = std::chrono::steady_clock::now();
    for (const int p : probes)
        found += static_cast<std::size_t>(list.IndexOf(keyOf(p)));
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / lookups;
}

double hashMapNanos(int entries, int lookups, std::size_t &found) {
    std::unordered_map<Variant, int, VariantHash> map;
    for (int i = 0; i < entries; ++i)
        map.emplace(keyOf(i), i);
    const std::vector<int> probes = probeIndexes(entries, lookups);
    const auto t0 = std::chrono::steady_clock::now();
    for (const int p : probes)
        found += static_cast<std::size_t>(map.find(keyOf(p))->second);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / lookups;
}

void BM_VariantListIndexOf_1M(benchmark::State &state) {
    double big = 0, small = 0, plain = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        big = indexOfNanos(1'000'000, 200'000, found);
        small = indexOfNanos(1'000, 200'000, found);
        plain = hashMapNanos(1'000'000, 200'000, found);
    }
    benchmark::DoNotOptimize(found);
    state.counters["indexof_1M_ns"] = big;
    state.counters["indexof_1k_ns"] = small;
    state.counters["hashmap_1M_ns"] = plain;
    state.counters["ratio_1M_vs_1k"] = big / small;
    state.counters["ratio_vs_hashmap"] = big / plain;
}
BENCHMARK(BM_VariantListIndexOf_1M)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
