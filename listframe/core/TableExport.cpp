#include "listframe/core/TableExport.h"

#include <stdexcept>

#include "hostapi/core/XmlEscape.h"
#include "listframe/core/AtomicFile.h"

namespace {

// Rows between two progress reports: often enough for a responsive cancel, rarely enough to
// cost nothing.
constexpr std::int64_t kProgressStep = 4096;

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

// A field in double quotes, each quote doubled: how CSV and tab-separated text keep separators
// and line breaks inside a cell.
void appendQuoted(std::string &out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// A text a spreadsheet would read as a number or a formula ("007", "-3", "=1"): marked as text
// so that it lands as it is shown.
bool readsAsNumber(std::string_view text) {
    if (text.empty())
        return false;
    const char c = text.front();
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '=';
}

}  // namespace

std::optional<ExportFormat> ExportFormatOfPath(std::string_view path) {
    if (endsWithIgnoringCase(path, ".csv"))
        return ExportFormat::Csv;
    if (endsWithIgnoringCase(path, ".xlsx"))
        return ExportFormat::Xlsx;
    return std::nullopt;
}

ExportResult ExportTable(const std::string &path, ExportFormat format,
                         const std::vector<ExportColumn> &columns, const ExportRowSource &rows,
                         const ExportProgress &progress, std::int64_t xlsxRowsPerSheet) {
    ExportResult result;
    try {
        AtomicFile file(path);
        // Destroyed before the file, so a half-written workbook is dropped before its file goes.
        std::unique_ptr<TableWriter> writer =
            format == ExportFormat::Csv
                ? MakeCsvTableWriter(file.tempPath())
                : MakeXlsxTableWriter(file.tempPath(), rows.rowCount, xlsxRowsPerSheet);
        writer->begin(columns);
        std::vector<ExportCell> cells(columns.size());
        for (std::int64_t i = 0; i < rows.rowCount; ++i) {
            if (progress && i % kProgressStep == 0 && !progress(i, rows.rowCount)) {
                result.cancelled = true;
                return result;
            }
            rows.fill(i, cells);
            writer->row(cells);
        }
        writer->finish();
        result.sheets = writer->sheets();
        writer.reset();
        file.commit();
        result.ok = true;
        result.rows = rows.rowCount;
        if (progress)
            progress(rows.rowCount, rows.rowCount);
    } catch (const std::exception &e) {
        result.error = "无法导出到 " + path + "：" + e.what();
    }
    return result;
}

void AppendTsvRow(std::string &out, std::span<const std::string_view> texts) {
    bool first = true;
    for (std::string_view text : texts) {
        if (!first)
            out += '\t';
        first = false;
        if (text.find_first_of("\t\r\n\"") == std::string_view::npos)
            out += text;
        else
            appendQuoted(out, text);
    }
    out += "\r\n";
}

void AppendHtmlRow(std::string &out, std::span<const ExportCell> cells, bool titles) {
    out += "<tr>";
    for (const ExportCell &cell : cells) {
        if (titles)
            out += "<th>";
        else if (cell.kind == ExportCellKind::Text && readsAsNumber(cell.text))
            out += "<td style=\"mso-number-format:'\\@'\">";
        else
            out += "<td>";
        appendXmlAttributeEscaped(out, cell.text);  // also right for HTML text
        out += titles ? "</th>" : "</td>";
    }
    out += "</tr>\n";
}

void AppendCsvField(std::string &out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        out += text;
    else
        appendQuoted(out, text);
}
