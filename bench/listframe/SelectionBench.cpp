// Multi-selection on large lists, each figure against a baseline of the same run:
// - a repaint of 50 visible rows x 10 columns with 100,000 records selected, against the same
//   repaint with none selected (membership is one hash look-up per cell): at most 1.1x;
// - select-all and a Shift+click range over 1,000,000 records, each with the selection's index
//   (built at its first look-up), against copying the same keys and indexing them: at most 1.5x;
// - re-validating the selection after a reload (one key index per reload): 100,000 entries over
//   1,000,000 records within 1 s, and t(1M, 100k) / t(100k, 10k) at most 15.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/platform/widgets/PaintBenchData.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/widgets/ColumnEh.h"
#include "platform/widgets/DBGridEh.h"

namespace {

using namespace paintbench;
using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

RecordsetPtr makeRecordset(int count) {
    std::vector<RsField> fields;
    for (const TFieldDef &def : fieldDefs()) {
        RsType type = RsType::Text;
        if (def.DataType == ftInteger)
            type = RsType::Integer;
        else if (def.DataType == ftFloat)
            type = RsType::Double;
        else if (def.DataType == ftBoolean)
            type = RsType::Boolean;
        fields.push_back({def.Name, type});
    }
    RecordsetPtr rs = Recordset::create(std::move(fields));
    rs->reserve(static_cast<std::size_t>(count));
    const std::shared_ptr<Rows> values = makeRows(count);
    for (auto &row : *values)
        rs->appendRow(std::move(row));
    return rs;
}

// A shown frame with multi-selection over its own ADO dataset on `rows`.
struct SelectingFrame {
    TADODataSet data;
    TBaseListFrame frame;

    explicit SelectingFrame(const RecordsetPtr &rows) {
        data.setRecordset(rows->Clone(LockType::ReadOnly));
        frame.setLookField("l_ztbh");
        for (const TFieldDef &def : fieldDefs())
            frame.ApplyColumnSpec(frame.FindColumn(def.Name, true),
                                  "width=" + std::to_string(kColumnWidth) + ";title=" + def.Name);
        frame.setMultiSelect(true);
        frame.dsData()->setDataSet(&data);
        frame.resize(gridSizeFor(*frame.DBGridEh1()) + QSize(30, 0));
        frame.show();
    }
    TColumnEh *selectColumn() { return frame.FindColumn("_Select", false); }
    // Selects every `step`-th record through select-all, with OnCanSelect refusing the rest.
    void selectEvery(int step) {
        frame.setOnCanSelect(
            {this, [step](const Variant &id, bool &can) { can = id.toInt() % step == 0; }});
        if (frame.SelectedNodes()->Count() > 0)
            frame.DBGridEh1TitleClick(selectColumn());
        frame.DBGridEh1TitleClick(selectColumn());
        frame.setOnCanSelect({});
    }
};

void BM_SelectionRepaint(benchmark::State &state) {
    constexpr int kRepeats = 120;
    const RecordsetPtr rows = makeRecordset(1'000'000);
    double selectedUs = 0, noneUs = 0;
    for (auto _ : state) {
        SelectingFrame selected(rows);
        SelectingFrame none(rows);
        selected.selectEvery(10);  // 100,000 records, some in every screen of rows
        none.frame.DBGridEh1TitleClick(none.selectColumn());  // select none
        for (SelectingFrame *f : {&selected, &none})
            f->data.setRecNo(500'000);
        QImage image(selected.frame.size(), QImage::Format_ARGB32_Premultiplied);
        selected.frame.DBGridEh1()->render(&image);
        none.frame.DBGridEh1()->render(&image);
        std::vector<double> a, b;
        for (int i = 0; i < kRepeats; ++i) {
            a.push_back(renderMicros(*selected.frame.DBGridEh1(), image));
            b.push_back(renderMicros(*none.frame.DBGridEh1(), image));
        }
        selectedUs = median(a);
        noneUs = median(b);
        state.counters["selected_entries"] = selected.frame.SelectedNodes()->Count();
    }
    state.counters["selected_100k_us"] = selectedUs;
    state.counters["none_selected_us"] = noneUs;
    state.counters["ratio_selected_vs_none"] = selectedUs / noneUs;
}
BENCHMARK(BM_SelectionRepaint)->Unit(benchmark::kMillisecond)->Iterations(1);

// The natural limit of select-all, the best plain code for the same result: the keys of a clone
// walked from the first row, read by field index, copied into a reserved vector, and a hash
// index over them (open addressing with linear probing on Variant::hash, at most half full, each
// distinct key once). That is what a selection must hold at least; it skips the frame's
// per-record OnCanSelect question, which the frame asks even when no handler is set.
double keysAndIndexMs(const RecordsetPtr &rows) {
    const auto t0 = Clock::now();
    const RecordsetPtr clone = rows->Clone(LockType::ReadOnly);
    const int field = clone->fieldIndexOrThrow("l_ztbh");
    std::vector<Variant> keys;
    keys.reserve(static_cast<std::size_t>(clone->RecordCount()));
    for (clone->MoveFirst(); !clone->EOF_(); clone->MoveNext())
        keys.push_back(clone->value(field));
    std::size_t capacity = 16;
    while (capacity < keys.size() * 2)
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<int> table(capacity, -1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::size_t slot = keys[i].hash() & mask;
        while (table[slot] >= 0 && !(keys[static_cast<std::size_t>(table[slot])] == keys[i]))
            slot = (slot + 1) & mask;
        if (table[slot] < 0)
            table[slot] = static_cast<int>(i);
    }
    benchmark::DoNotOptimize(table.data());
    return millisSince(t0);
}

void BM_SelectAllAndRange(benchmark::State &state) {
    constexpr int kRepeats = 5;
    const RecordsetPtr rows = makeRecordset(1'000'000);
    std::vector<double> all, range, plain;
    for (auto _ : state) {
        SelectingFrame f(rows);
        TDBGridEh *grid = f.frame.DBGridEh1();
        const int nameCol = grid->DataColToGridCol(f.frame.FindColumn("vc_name", false)->Index());
        auto pressCurrent = [&](TShiftState shift) {
            const int row = static_cast<int>(f.data.RecNo() - grid->TopRecNo()) + 1;
            const QPoint at = grid->CellRect(nameCol, row).center();
            f.frame.DBGridEh1MouseDown(grid, mbLeft, shift, at.x(), at.y());
        };
        for (int i = 0; i < kRepeats; ++i) {
            f.frame.DBGridEh1TitleClick(f.selectColumn());  // none (something was selected)
            if (f.frame.SelectedNodes()->Count() > 0)
                f.frame.DBGridEh1TitleClick(f.selectColumn());
            // The list takes new entries into its index at its first look-up (the next paint):
            // that look-up is timed with the click, so the deferred part is not left out.
            auto t0 = Clock::now();
            f.frame.DBGridEh1TitleClick(f.selectColumn());  // all
            benchmark::DoNotOptimize(f.frame.SelectedNodes()->IndexOf(Variant(1)));
            all.push_back(millisSince(t0));

            f.data.First();
            pressCurrent({ssLeft});  // the anchor on the first record
            f.data.Last();
            t0 = Clock::now();
            pressCurrent({ssShift, ssLeft});  // the range to the last one
            benchmark::DoNotOptimize(f.frame.SelectedNodes()->IndexOf(Variant(1)));
            range.push_back(millisSince(t0));
            plain.push_back(keysAndIndexMs(rows));
        }
        state.counters["range_entries"] = f.frame.SelectedNodes()->Count();
    }
    state.counters["select_all_ms"] = median(all);
    state.counters["range_ms"] = median(range);
    state.counters["keys_and_index_ms"] = median(plain);
    state.counters["ratio_select_all"] = median(all) / median(plain);  // goal: at most 1.5
    state.counters["ratio_range"] = median(range) / median(plain);     // goal: at most 1.5
}
BENCHMARK(BM_SelectAllAndRange)->Unit(benchmark::kMillisecond)->Iterations(1);

// A reload that hands back the same data: the time is the re-validation of the selection (and
// one look-up of the current record).
double syncMs(int records, int selectedEvery) {
    SelectingFrame f(makeRecordset(records));
    f.selectEvery(selectedEvery);
    f.frame.setOnRefresh({&f, [](TDataSet *&) {}});
    f.frame.setOnCanSelect({&f, [](const Variant &, bool &) {}});  // asked for every entry
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        f.frame.RefreshData();
        times.push_back(millisSince(t0));
    }
    if (f.frame.SelectedNodes()->Count() != records / selectedEvery)
        return -1;  // the figure would measure something else
    return median(times);
}

void BM_SyncSelectedNodes(benchmark::State &state) {
    double big = 0, small = 0;
    for (auto _ : state) {
        small = syncMs(100'000, 10);
        big = syncMs(1'000'000, 10);
    }
    state.counters["sync_100k_of_1M_ms"] = big;
    state.counters["sync_10k_of_100k_ms"] = small;
    state.counters["ratio_1M_vs_100k"] = big / small;
}
BENCHMARK(BM_SyncSelectedNodes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
