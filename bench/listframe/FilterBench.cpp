// The list's condition filter and title-click sort over large lists, each beside a baseline
// measured in the same run: the filter pass against a plain loop that evaluates the same three
// conditions on the same texts held in vectors, at two sizes (the pass should grow linearly);
// the title-click sort against std::stable_sort of the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/platform/data/StableSortBaseline.h"
#include "listframe/BaseListFrame.h"
#include "listframe/core/FilterConditions.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/Recordset.h"
#include "platform/widgets/DBGridEh.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMillion = 1'000'000;
const char *const kSources[] = {"xml", "api", "manual"};

std::string nameFor(std::uint32_t i) {
    const std::uint32_t scrambled = (i * 2654435761u) % 1000003u;
    return "账套" + std::to_string(scrambled);
}

// Account sets: a name, an amount and a source code shown through a pick list.
RecordsetPtr buildRows(int rows) {
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer},
                                 {"vc_name", RsType::Text},
                                 {"en_amount", RsType::Double},
                                 {"vc_source", RsType::Text}});
    rs->reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const auto u = static_cast<std::uint32_t>(i);
        rs->appendRow({i, nameFor(u), (u % 4000) * 0.75, kSources[u % 3]});
    }
    return rs;
}

// The three rows: the name contains "7", the amount is above 1000, the source's caption is
// "接口文件" (key "api").
std::vector<TFilterRowSpec> threeRows() {
    const std::vector<std::string> captions{"XML 文件", "接口文件", "手工录入"};
    const std::vector<std::string> keys{"xml", "api", "manual"};
    // Built through a helper: assigning literals to the members trips a false -Wrestrict of
    // g++ 12 at -O3.
    const auto plain = [](int field, std::string value, std::string op) {
        TFilterRowSpec row;
        row.field = field;
        row.value = std::move(value);
        row.opCode = std::move(op);
        return row;
    };
    TFilterRowSpec name = plain(1, "7", "4");
    TFilterRowSpec amount = plain(2, "1,000.00", "6");
    TFilterRowSpec source;
    source.field = 3;
    source.opCode = std::string(1, '0');
    source.lookup = true;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        if (MatchCondition("接口文件", captions[i], "0", false))
            source.matchedKeys.push_back(keys[i]);
    }
    return {name, amount, source};
}

struct Texts {
    std::vector<std::string> names, amounts, sources;
};

// The same records' texts as the pass reads them (AsString), held in plain vectors.
Texts textsOf(const RecordsetPtr &rs) {
    TADODataSet ds;
    ds.setRecordset(rs->Clone());
    Texts t;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        t.names.push_back(ds.Fields(1).AsString());
        t.amounts.push_back(ds.Fields(2).AsString());
        t.sources.push_back(ds.Fields(3).AsString());
    }
    return t;
}

std::int64_t plainLoop(const Texts &t, const std::unordered_set<std::string> &keys) {
    std::int64_t kept = 0;
    for (std::size_t i = 0; i < t.names.size(); ++i) {
        kept += MatchCondition("7", t.names[i], "4", false) &&
                MatchCondition("1,000.00", t.amounts[i], "6", false) &&
                keys.count(t.sources[i]) > 0;
    }
    return kept;
}

void BM_FilterPass(benchmark::State &state) {
    const auto rows = static_cast<int>(state.range(0));
    const RecordsetPtr source = buildRows(rows);
    double ours = 0;
    std::int64_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass deletes: it gets a fresh copy of the rows.
        auto rs = Recordset::create({{"l_ztbh", RsType::Integer},
                                     {"vc_name", RsType::Text},
                                     {"en_amount", RsType::Double},
                                     {"vc_source", RsType::Text}});
        rs->reserve(static_cast<std::size_t>(rows));
        for (std::int64_t p = 1; p <= source->RecordCount(); ++p)
            rs->appendRow({source->valueAt(p, 0), source->valueAt(p, 1), source->valueAt(p, 2),
                           source->valueAt(p, 3)});
        TADODataSet ds;
        ds.setRecordset(rs);
        state.ResumeTiming();
        const auto start = Clock::now();
        const TConditionFilter filter(threeRows());
        ds.Last();
        runFilterPass(ds, filter);
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        kept = ds.RecordCount();
        state.PauseTiming();
        ds.setRecordset(nullptr);
        rs.reset();
        state.ResumeTiming();
    }
    const Texts texts = textsOf(source);
    const std::unordered_set<std::string> keys{"api"};
    constexpr int kReps = 5;
    std::int64_t plainKept = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kReps; ++i)
        plainKept = plainLoop(texts, keys);
    const double baseline = std::chrono::duration<double>(Clock::now() - start).count() / kReps;
    if (plainKept != kept)
        state.SkipWithError("the pass and the plain loop disagree");
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["plain_loop_ms"] = baseline * 1e3;
    state.counters["x_plain_loop"] = ours / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_FilterPass)->Arg(100'000)->Arg(kMillion)->Unit(benchmark::kMillisecond);

// A title click on the name column of a million-record list: the sort through the ADO sort
// text, the markers, and the current record found again.
void BM_TitleClickSort(benchmark::State &state) {
    TBaseListFrame frame;
    TADODataSet ds;
    ds.setRecordset(buildRows(kMillion));
    frame.setLookField("l_ztbh");
    TColumnEh *name = frame.FindColumn("vc_name", true);
    frame.FindColumn("l_ztbh", true);
    frame.setSortEnabled(true);
    frame.dsData()->setDataSet(&ds);
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ds.setSort("");
        name->Title().setSortMarker(smNoneEh);
        ds.setRecNo(kMillion / 2);
        state.ResumeTiming();
        const auto start = Clock::now();
        frame.DBGridEh1TitleBtnClick(frame.DBGridEh1(), name->Index(), name);
        ours += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (ds.Sort() != "vc_name ASC")
        state.SkipWithError("the click did not sort");

    ds.setSort("");  // the keys in the order the click found them
    const RecordsetPtr &rs = ds.Recordset();
    std::vector<Variant> cells;
    cells.reserve(kMillion);
    for (std::int64_t p = 1; p <= rs->RecordCount(); ++p)
        cells.push_back(rs->valueAt(p, 1));
    const double baseline = StableSortSeconds(cells);
    state.counters["stable_sort_ms"] = baseline * 1e3;
    state.counters["x_stable_sort"] = ours / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_TitleClickSort)->Unit(benchmark::kMillisecond);

}  // namespace
