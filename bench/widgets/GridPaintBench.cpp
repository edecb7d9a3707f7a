// One full repaint of 50 visible rows x 10 columns of TDBGridEh over 1,000 and 1,000,000
// records, against a plain QTableView with the default delegate over the same values. The grid
// should stay within 1.5x of the table view, and its 1M figure within 1.2x of its 1k figure
// (painting must not depend on the record count).
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/ADODataSet.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// The count has to match the ten values in each makeRows row and the ten entries of fieldDefs:
// VariantModel indexes both by column with no range check.
constexpr int kColumns = 10;
constexpr int kVisibleRows = 50;
constexpr int kColumnWidth = 70;

using Rows = std::vector<std::vector<Variant>>;

// Integers, short texts (codes and names as the lists hold them) and amounts.
std::shared_ptr<Rows> makeRows(int count) {
    auto rows = std::make_shared<Rows>();
    rows->reserve(static_cast<std::size_t>(count));
    static const char *const sources[] = {"估值表", "批量做账", "日终清算", "公共数据"};
    // Counting from 1 makes the first field equal the record number, so index 499 holds 500.
    // Everything else in a row is derived from i, so the small set equals the first 1,000 rows of
    // the big one.
    for (int i = 1; i <= count; ++i) {
        // The values must stay in the order of fieldDefs. For i = 9001 the name ends in 1, the
        // source is sources[1] and the code is -90001 - 1 = -90002.
        rows->push_back({Variant(i), Variant("账套" + std::to_string(i % 9000)),
                         Variant(sources[i % 4]), Variant(-90001 - i % 20),
                         Variant(static_cast<double>(i % 1000) + 0.25), Variant(i % 7),
                         Variant("vc_" + std::to_string(i % 100)), Variant(i * 3),
                         Variant(i % 2 == 0), Variant("备注")});
    }
    return rows;
}

// The data set, the grid columns and the table header all take their names from here, which keeps
// both widgets in the same column order. Each call builds a new vector.
std::vector<TFieldDef> fieldDefs() {
    return {{"l_ztbh", ftInteger},     {"vc_name", ftWideString}, {"vc_source", ftWideString},
            {"l_errCode", ftInteger},  {"en_amount", ftFloat},    {"l_state", ftInteger},
            {"vc_code", ftWideString}, {"l_count", ftInteger},    {"b_flag", ftBoolean},
            {"vc_memo", ftWideString}};
}

// The table view's side of the comparison. It shares the row store instead of copying it and
// converts a cell only when asked, so the conversion is part of the timed paint.
class VariantModel : public QAbstractTableModel {
public:
    explicit VariantModel(std::shared_ptr<Rows> rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows->size());
    }
    int columnCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex &index, int role) const override {
        // An invalid QVariant for the other roles leaves the delegate with the view's own font,
        // colours and alignment.
        if (role != Qt::DisplayRole)
            return {};
        const Variant &value = (*m_rows)[static_cast<std::size_t>(index.row())]
                                        [static_cast<std::size_t>(index.column())];
        // Text is decoded straight from the stored bytes, which spares the std::string that the
        // toString path goes through.
        if (value.type() == VarType::Text) {
            const std::string_view text = value.textView();
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        return QString::fromStdString(value.toString());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return QString::fromStdString(fieldDefs()[static_cast<std::size_t>(section)].Name);
    }

private:
    std::shared_ptr<Rows> m_rows;
};

// Member order matters: rows must be initialised before model, which shares it, and destruction in
// reverse removes each widget before the source, data set or model it points to.
struct Setup {
    std::shared_ptr<Rows> rows;
    TMemDataSet dataSet;
    TDataSource source;
    TDBGridEh grid;
    VariantModel model;
    QTableView table;
    QImage image;

    explicit Setup(int count) : rows(makeRows(count)), model(rows) {
        dataSet.setFields(fieldDefs());
        for (const auto &row : *rows)
            dataSet.appendRow(row);
        dataSet.Open();
        source.setDataSet(&dataSet);
        grid.setDataSource(&source);
        for (const TFieldDef &def : fieldDefs()) {
            TColumnEh *column = grid.Columns().Add();
            column->setFieldName(def.Name);
            column->Title().setCaption(QString::fromStdString(def.Name));
            column->setWidth(kColumnWidth);
        }
        const int frame = 2 * grid.frameWidth();
        // The frame is added on both sides so that the inside keeps its full size: 12 + 10 * 70 =
        // 712 pixels across, and the title plus 50 rows down.
        grid.resize(12 + kColumns * kColumnWidth + frame,
                    grid.TitleHeight() + kVisibleRows * grid.RowHeight() + frame);
        grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.show();
        dataSet.setRecNo(std::max(count / 2, 1));  // the middle of the list

        table.setModel(&model);
        table.verticalHeader()->setDefaultSectionSize(grid.RowHeight());
        // A low minimum keeps the style's own limit from making table rows taller than the grid's.
        table.verticalHeader()->setMinimumSectionSize(1);
        table.horizontalHeader()->setDefaultSectionSize(kColumnWidth);
        table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The row header takes its width from the table alone, so it is added to leave the columns
        // the same room.
        table.resize(grid.size() + QSize(table.verticalHeader()->sizeHint().width(), 0));
        table.show();
        // Record numbers start at 1 and model rows at 0: for 1,000 records this is record 500, row
        // 499. Centring depends on the viewport height, so it follows the resize and show.
        table.scrollTo(model.index(std::max(count / 2, 1) - 1, 0),
                       QAbstractItemView::PositionAtCenter);
        // Large enough for either widget and allocated once, so no allocation of the target is
        // timed.
        image = QImage(table.size().expandedTo(grid.size()), QImage::Format_ARGB32_Premultiplied);
    }
};

// Renders synchronously into the image, so neither the event loop nor the screen enters the time.
template <typename Widget>
double renderMicros(Widget &widget, QImage &image) {
    const auto t0 = std::chrono::steady_clock::now();
    widget.render(&image);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// Median: robust against the odd scheduler hiccup on a loaded machine.
double median(std::vector<double> times) {
    // The vector came by value, so sorting leaves the caller's samples in measured order.
    std::sort(times.begin(), times.end());
    // At least one sample is required. With an even count this is the upper middle one: index 60
    // of 120.
    return times[times.size() / 2];
}

// The results are the counters. The benchmark's own time also covers building both setups and the
// warm-up, so it says nothing about a single repaint.
void BM_GridRepaint(benchmark::State &state) {
    constexpr int kRepeats = 120;
    std::vector<double> grid1k, grid1M, table1k, table1M;
    int rowsPainted = 0;
    for (auto _ : state) {
        Setup small(1'000);
        Setup big(1'000'000);
        // The smaller count is reported, so a shortfall in either grid shows up beside the
        // timings.
        rowsPainted = std::min(small.grid.VisibleRowCount(), big.grid.VisibleRowCount());
        for (Setup *setup : {&small, &big}) {  // warm: fonts, glyph caches
            setup->grid.render(&setup->image);
            setup->table.render(&setup->image);
        }
        // Interleaved, so that all four see the same machine.
        for (int i = 0; i < kRepeats; ++i) {
            grid1k.push_back(renderMicros(small.grid, small.image));
            grid1M.push_back(renderMicros(big.grid, big.image));
            table1k.push_back(renderMicros(small.table, small.image));
            table1M.push_back(renderMicros(big.table, big.image));
        }
    }
    const double g1k = median(grid1k), g1M = median(grid1M);
    const double t1k = median(table1k), t1M = median(table1M);
    state.counters["rows_painted"] = rowsPainted;
    state.counters["grid_1k_us"] = g1k;
    state.counters["grid_1M_us"] = g1M;
    state.counters["qtableview_1k_us"] = t1k;
    state.counters["qtableview_1M_us"] = t1M;
    // Each ratio compares medians from the same run; 1.2 here means the grid took 20% longer than
    // the table.
    state.counters["ratio_vs_qtableview_1k"] = g1k / t1k;
    state.counters["ratio_vs_qtableview_1M"] = g1M / t1M;
    state.counters["ratio_1M_vs_1k"] = g1M / g1k;
}
// One iteration is fixed because the body builds a million records and does its own 120 repeats.
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
