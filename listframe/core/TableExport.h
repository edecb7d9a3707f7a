#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A table leaving the program: a title row and rows of typed cells, written to a spreadsheet
// file (CSV or XLSX) or to the clipboard. No widgets here, so the writers run and are measured
// without a window.

enum class ExportCellKind : std::uint8_t { Empty, Number, Date, Text };

// One cell: its kind, its value for numbers and dates (an OLE date for dates, which spreadsheets
// count the same way after February 1900), and the text the list shows for it, which CSV and
// the clipboard's text form write. `text` is valid until the next row is asked for.
struct ExportCell {
    ExportCellKind kind = ExportCellKind::Empty;
    double number = 0;
    std::string_view text;
};

struct ExportColumn {
    std::string title;  // UTF-8
    int widthPixels = 64;
};

enum class ExportFormat : std::uint8_t { Csv, Xlsx };

// The format a file name asks for by its extension (letter case ignored); nullopt for others.
std::optional<ExportFormat> ExportFormatOfPath(std::string_view path);

// Where the rows come from: `fill` writes row `index` (0-based, in the list's order) into
// `cells`, one per column; it may throw, which fails the export.
struct ExportRowSource {
    std::int64_t rowCount = 0;
    std::function<void(std::int64_t index, std::vector<ExportCell> &cells)> fill;
};

// Told how many rows are written so far now and then; false cancels the export.
using ExportProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    std::string error;  // UTF-8, for the user, when neither ok nor cancelled
    std::int64_t rows = 0;
    int sheets = 0;  // XLSX: worksheets written (more than one past the row limit)
};

// Data rows one worksheet holds under its title row.
inline constexpr std::int64_t kXlsxRowsPerSheet = 1048576 - 1;

// Writes the table to `path` in `format`. The file appears under its name only when the whole
// export succeeded: rows go to a temporary file in the same folder, renamed at the end, so a
// cancelled or failed export leaves any earlier file of that name as it was.
ExportResult ExportTable(const std::string &path, ExportFormat format,
                         const std::vector<ExportColumn> &columns, const ExportRowSource &rows,
                         const ExportProgress &progress = {},
                         std::int64_t xlsxRowsPerSheet = kXlsxRowsPerSheet);

// The writer behind ExportTable, for each format. begin() once, row() per row, finish() once;
// any of them throws std::runtime_error with a message for the user.
class TableWriter {
public:
    virtual ~TableWriter() = default;
    virtual void begin(const std::vector<ExportColumn> &columns) = 0;
    virtual void row(std::span<const ExportCell> cells) = 0;
    virtual void finish() = 0;
    virtual int sheets() const { return 1; }
};

std::unique_ptr<TableWriter> MakeCsvTableWriter(const std::string &path);
// `expectedRows` lets the writer choose ZIP64 when the sheets may outgrow 4 GiB; past
// `rowsPerSheet` data rows it goes on with a further sheet under the same titles.
std::unique_ptr<TableWriter> MakeXlsxTableWriter(const std::string &path, std::int64_t expectedRows,
                                                 std::int64_t rowsPerSheet = kXlsxRowsPerSheet);

// The clipboard's two forms of a table: tab-separated text (a cell holding a tab, a line break
// or a quote is quoted, as spreadsheets read it) and an HTML table, both with the titles first.
void AppendTsvRow(std::string &out, std::span<const std::string_view> texts);
void AppendHtmlRow(std::string &out, std::span<const ExportCell> cells, bool titles);
// A cell of CSV (RFC 4180): quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string &out, std::string_view text);
