// One full repaint of 50 visible rows x 10 columns of TDBGridEh over 1,000 and 1,000,000
// records, against a plain QTableView with the default delegate over the same values. The grid
// should stay within 1.5x of the table view, and its 1M figure within 1.2x of its 1k figure
// (painting must not depend on the record count).
#include <benchmark/benchmark.h>

#include <QTableView>
#include <algorithm>

#include "bench/platform/widgets/PaintBenchData.h"
#include "platform/widgets/DBGridEh.h"

namespace {

using namespace paintbench;

struct Setup {
    std::shared_ptr<Rows> rows;
    TMemDataSet dataSet;
    TDataSource source;
    TDBGridEh grid;
    VariantModel model;
    QTableView table;
    QImage image;

    TDBGridEh &subject() { return grid; }

    explicit Setup(int count) : rows(makeRows(count)), model(rows) {
        fillDataSet(dataSet, *rows);
        source.setDataSet(&dataSet);
        grid.setDataSource(&source);
        for (const TFieldDef &def : fieldDefs()) {
            TColumnEh *column = grid.Columns().Add();
            column->setFieldName(def.Name);
            column->Title().setCaption(QString::fromStdString(def.Name));
            column->setWidth(kColumnWidth);
        }
        grid.resize(gridSizeFor(grid));
        grid.show();
        dataSet.setRecNo(std::max(count / 2, 1));  // the middle of the list

        setUpTable(table, model, grid.size(), grid.RowHeight(), std::max(count / 2, 1));
        image = QImage(table.size().expandedTo(grid.size()), QImage::Format_ARGB32_Premultiplied);
    }
};

void BM_GridRepaint(benchmark::State &state) {
    constexpr int kRepeats = 120;
    std::vector<double> medians;
    int rowsPainted = 0;
    for (auto _ : state) {
        Setup small(1'000);
        Setup big(1'000'000);
        rowsPainted = std::min(small.grid.VisibleRowCount(), big.grid.VisibleRowCount());
        medians = interleavedMedians(small, big, kRepeats);
    }
    state.counters["rows_painted"] = rowsPainted;
    reportMedians(state, "grid", medians);
}
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
