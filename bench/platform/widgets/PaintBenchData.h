#pragma once

// What the repaint benchmarks share: the same 10 columns of values for the grids under test and
// for the QTableView baseline, and the timing helpers.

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

namespace paintbench {

constexpr int kColumns = 10;
constexpr int kVisibleRows = 50;
constexpr int kColumnWidth = 70;

using Rows = std::vector<std::vector<Variant>>;

// Integers, short texts (codes and names as the lists hold them) and amounts.
inline std::shared_ptr<Rows> makeRows(int count) {
    auto rows = std::make_shared<Rows>();
    rows->reserve(static_cast<std::size_t>(count));
    static const char *const sources[] = {"估值表", "批量做账", "日终清算", "公共数据"};
    for (int i = 1; i <= count; ++i) {
        rows->push_back({Variant(i), Variant("账套" + std::to_string(i % 9000)),
                         Variant(sources[i % 4]), Variant(-90001 - i % 20),
                         Variant(static_cast<double>(i % 1000) + 0.25), Variant(i % 7),
                         Variant("vc_" + std::to_string(i % 100)), Variant(i * 3),
                         Variant(i % 2 == 0), Variant("备注")});
    }
    return rows;
}

inline std::vector<TFieldDef> fieldDefs() {
    return {{"l_ztbh", ftInteger},     {"vc_name", ftWideString}, {"vc_source", ftWideString},
            {"l_errCode", ftInteger},  {"en_amount", ftFloat},    {"l_state", ftInteger},
            {"vc_code", ftWideString}, {"l_count", ftInteger},    {"b_flag", ftBoolean},
            {"vc_memo", ftWideString}};
}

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
        if (role != Qt::DisplayRole)
            return {};
        const Variant &value = (*m_rows)[static_cast<std::size_t>(index.row())]
                                        [static_cast<std::size_t>(index.column())];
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

template <typename Widget>
double renderMicros(Widget &widget, QImage &image) {
    const auto t0 = std::chrono::steady_clock::now();
    widget.render(&image);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

inline void fillDataSet(TMemDataSet &dataSet, const Rows &rows) {
    dataSet.setFields(fieldDefs());
    for (const auto &row : rows)
        dataSet.appendRow(row);
    dataSet.Open();
}

// The size that shows the indicator, the ten columns and kVisibleRows rows of `grid`.
inline QSize gridSizeFor(TDBGridEh &grid) {
    const int border = 2 * grid.frameWidth();
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return {12 + kColumns * kColumnWidth + border,
            grid.TitleHeight() + kVisibleRows * grid.RowHeight() + border};
}

// The baseline: a plain QTableView with the default delegate, the same size and row height as
// the grid under test, scrolled to the same record.
inline void setUpTable(QTableView &table, VariantModel &model, QSize gridSize, int rowHeight,
                       int recNo) {
    table.setModel(&model);
    table.verticalHeader()->setDefaultSectionSize(rowHeight);
    table.verticalHeader()->setMinimumSectionSize(1);
    table.horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.resize(gridSize + QSize(table.verticalHeader()->sizeHint().width(), 0));
    table.show();
    table.scrollTo(model.index(recNo - 1, 0), QAbstractItemView::PositionAtCenter);
}

// Median: robust against the odd scheduler hiccup on a loaded machine.
inline double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs `render` for each widget of two setups, interleaved so that all see the same machine,
// and returns the median microseconds of each, in the order given.
template <typename Small, typename Big>
std::vector<double> interleavedMedians(Small &small, Big &big, int repeats) {
    // Warm: fonts, glyph caches.
    small.subject().render(&small.image);
    small.table.render(&small.image);
    big.subject().render(&big.image);
    big.table.render(&big.image);
    std::vector<double> s1, s2, t1, t2;
    for (int i = 0; i < repeats; ++i) {
        s1.push_back(renderMicros(small.subject(), small.image));
        s2.push_back(renderMicros(big.subject(), big.image));
        t1.push_back(renderMicros(small.table, small.image));
        t2.push_back(renderMicros(big.table, big.image));
    }
    return {median(s1), median(s2), median(t1), median(t2)};
}

// Reports the medians of interleavedMedians, the subject's under `subject` ("grid", "frame"), with
// the ratios against the table view and of the 1M figure against the 1k figure.
inline void reportMedians(benchmark::State &state, const std::string &subject,
                          const std::vector<double> &medians) {
    const double s1k = medians[0], s1M = medians[1], t1k = medians[2], t1M = medians[3];
    state.counters[subject + "_1k_us"] = s1k;
    state.counters[subject + "_1M_us"] = s1M;
    state.counters["qtableview_1k_us"] = t1k;
    state.counters["qtableview_1M_us"] = t1M;
    state.counters["ratio_vs_qtableview_1k"] = s1k / t1k;
    state.counters["ratio_vs_qtableview_1M"] = s1M / t1M;
    state.counters["ratio_1M_vs_1k"] = s1M / s1k;
}

}  // namespace paintbench
