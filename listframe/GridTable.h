#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "listframe/core/TableExport.h"
#include "platform/data/Variant.h"
#include "platform/widgets/ColCellParams.h"

class TColumnEh;
class TDBGridEh;
class TDataSet;
class TField;

// What a grid shows, as a table to copy or export: its visible columns in their order (without
// the selection column, which is no data), their titles and widths, and for each record the
// texts the cells show (captions of coded values, serial numbers, what a column's own handler
// writes) with numbers and dates kept as such.
//
// A read stops with an error when the grid's data changes or goes meanwhile (a reload while an
// export lets events run), so a file never mixes two loads.
class TGridTable {
public:
    // The grid and its open dataset must outlive the table.
    explicit TGridTable(TDBGridEh *grid);
    ~TGridTable();
    TGridTable(const TGridTable &) = delete;
    TGridTable &operator=(const TGridTable &) = delete;

    const std::vector<ExportColumn> &columns() const { return m_columns; }
    std::int64_t rowCount() const { return m_rowCount; }
    // Record `recNo` (1-based, the dataset's order) into `cells`, one per column; the texts stay
    // valid until the next call. Throws std::runtime_error once the data has changed.
    void fill(std::int64_t recNo, std::vector<ExportCell> &cells);
    // The rows 0 .. rowCount-1 in the list's order, for ExportTable.
    ExportRowSource rows();

private:
    class Watch;
    enum class Mode : std::uint8_t { Serial, Handler, Value };
    struct Source {
        TColumnEh *column = nullptr;
        TField *field = nullptr;
        Mode mode = Mode::Value;
        ExportCellKind kind = ExportCellKind::Text;  // for Value: what a non-empty value is
    };

    TDBGridEh *m_grid;    // Not owned.
    TDataSet *m_dataSet;  // Not owned.
    std::unique_ptr<Watch> m_watch;
    std::vector<ExportColumn> m_columns;
    std::vector<Source> m_sources;
    std::int64_t m_rowCount = 0;
    // Per column: the value read and the text made, reused from row to row.
    std::vector<Variant> m_values;
    std::vector<std::string> m_texts;
    TColCellParamsEh m_params;
};
