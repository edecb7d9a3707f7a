// One full repaint of the list frame's grid, 50 visible rows x 10 columns, with the frame's own
// cell parameters and cell painting (colours, serial numbers, pick-list captions), over 1,000
// and 1,000,000 records, against a plain QTableView over the same values. The frame should stay
// within 1.5x of the table view, and its 1M figure within 1.2x of its 1k figure.
#include <benchmark/benchmark.h>

#include <QTableView>
#include <algorithm>

#include "bench/platform/widgets/PaintBenchData.h"
#include "listframe/BaseListFrame.h"
#include "platform/widgets/ColumnEh.h"
#include "platform/widgets/DBGridEh.h"

namespace {

using namespace paintbench;

struct Setup {
    std::shared_ptr<Rows> rows;
    TMemDataSet dataSet;
    TBaseListFrame frame;
    VariantModel model;
    QTableView table;
    QImage image;

    TDBGridEh &subject() { return *frame.DBGridEh1(); }

    explicit Setup(int count) : rows(makeRows(count)), model(rows) {
        fillDataSet(dataSet, *rows);
        frame.setLookField("l_ztbh");
        for (const TFieldDef &def : fieldDefs())
            frame.ApplyColumnSpec(frame.FindColumn(def.Name, true),
                                  "width=" + std::to_string(kColumnWidth) + ";title=" + def.Name);
        TColumnEh *source = frame.FindColumn("vc_source", false);
        source->KeyList().setCommaText("估值表,批量做账,日终清算,公共数据");
        source->PickList().setCommaText("GZ,PLZZ,RZQS,GGSJ");
        frame.dsData()->setDataSet(&dataSet);

        TDBGridEh &grid = subject();
        frame.resize(gridSizeFor(grid));
        frame.show();
        dataSet.setRecNo(std::max(count / 2, 1));  // the middle of the list

        setUpTable(table, model, grid.size(), grid.RowHeight(), std::max(count / 2, 1));
        image = QImage(table.size().expandedTo(grid.size()), QImage::Format_ARGB32_Premultiplied);
    }
};

void BM_ListFrameRepaint(benchmark::State &state) {
    constexpr int kRepeats = 120;
    std::vector<double> medians;
    for (auto _ : state) {
        Setup small(1'000);
        Setup big(1'000'000);
        medians = interleavedMedians(small, big, kRepeats);
    }
    reportMedians(state, "frame", medians);
}
BENCHMARK(BM_ListFrameRepaint)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
