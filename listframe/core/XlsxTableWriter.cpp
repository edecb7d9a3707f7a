/*
 * Writes typed table cells into an XLSX workbook through libxlsxwriter, one row at a time. begin()
 * opens the first sheet, row() fills the next line and starts a further sheet when the current one
 * is full, and finish() closes the workbook, which is when the file is put together. Numbers and
 * dates that a spreadsheet would not keep right fall back to their shown text. Library errors
 * become exceptions, and a writer destroyed before finish() discards its workbook.
 */
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "listframe/core/TableExport.h"

namespace {

// Serial numbers below this fall before March 1900, where spreadsheets count one day off (they
// keep a 29 February 1900 that never was): such dates go as text.
constexpr double kFirstTrueSerial = 61;
// Integers beyond this lose digits as spreadsheet numbers: they go as text.
constexpr double kExactIntegers = 999999999999999.0;
// libxlsxwriter refuses a longer string, which would fail the whole export, so writeText() cuts
// the text first.
constexpr std::size_t kMaxCellChars = 32767;

// A cell's text holds no XML control characters: they would make the sheet unreadable.
std::string_view cleanText(std::string_view text, std::string &scratch) {
    bool clean = true;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            clean = false;
            break;
        }
    }
    // With nothing to replace, the input view itself goes back; otherwise the result points into
    // scratch and holds until that buffer is next changed.
    if (clean)
        return text;
    scratch.assign(text);
    for (char &c : scratch) {
        const auto u = static_cast<unsigned char>(c);
        // One byte replaces one byte, so the length stays; a zero byte becomes a space too and
        // cannot end the text early at c_str().
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
            c = ' ';
    }
    return scratch;
}

// The length in bytes of the first `chars` characters of a UTF-8 text.
std::size_t prefixOfChars(std::string_view text, std::size_t chars) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // between characters: "é1" (C3 A9 31) with chars = 1 returns 2.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == chars)
                return i;
            ++count;
        }
    }
    return text.size();
}

class XlsxTableWriter final : public TableWriter {
public:
    XlsxTableWriter(const std::string &path, std::int64_t expectedRows, std::int64_t rowsPerSheet)
        : m_rowsPerSheet(std::max<std::int64_t>(1, std::min(rowsPerSheet, kXlsxRowsPerSheet))) {
        // Temporary data beside the file, not in a /tmp that may live in memory.
        const auto slash = path.rfind('/');
        // "out/a.xlsx" gives "out", "/a.xlsx" gives "/", and a bare name gives ".".
        m_tmpdir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows go to disk as they come: memory stays flat
        options.tmpdir = m_tmpdir.data();
        options.use_zip64 = expectedRows > m_rowsPerSheet ? LXW_TRUE : LXW_FALSE;
        m_book = workbook_new_opt(path.c_str(), &options);
        if (!m_book)
            throw std::runtime_error("无法创建工作簿");
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
    }
    ~XlsxTableWriter() override {
        if (m_book)
            lxw_workbook_free(m_book);  // cancelled or failed: nothing is written
    }

    void begin(const std::vector<ExportColumn> &columns) override {
        // Copied because each further sheet repeats the titles and widths.
        m_columns = columns;
        newSheet();
    }

    // In constant_memory mode a row is flushed once a later one begins, so rows must be written
    // strictly downwards.
    void row(std::span<const ExportCell> cells) override {
        // Data starts at row 1, so with 2 rows per sheet the third finds m_row at 3 and opens a
        // new sheet. Testing on arrival means a table that fits exactly leaves no empty sheet
        // behind.
        if (m_row > m_rowsPerSheet)
            newSheet();
        const auto row = static_cast<lxw_row_t>(m_row);
        lxw_col_t col = 0;
        for (const ExportCell &cell : cells) {
            write(row, col++, cell);
        }
        ++m_row;
    }

    void finish() override {
        lxw_workbook *book = m_book;
        // workbook_close() frees the workbook even when it fails, so the pointer is cleared first
        // to keep the destructor from freeing it again.
        m_book = nullptr;
        check(workbook_close(book));
    }

    int sheets() const override { return m_sheets; }

private:
    static void check(lxw_error error) {
        if (error != LXW_NO_ERROR)
            throw std::runtime_error(lxw_strerror(error));
    }

    void newSheet() {
        ++m_sheets;
        const std::string name =
            m_sheets == 1 ? std::string("数据") : "数据 (" + std::to_string(m_sheets) + ")";
        m_sheet = workbook_add_worksheet(m_book, name.c_str());
        if (!m_sheet)
            throw std::runtime_error("无法添加工作表");
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const auto col = static_cast<lxw_col_t>(i);
            // The floor of 8 also keeps a negative width from wrapping to a huge unsigned number.
            check(worksheet_set_column_pixels(
                m_sheet, col, col,
                static_cast<std::uint32_t>(std::max(m_columns[i].widthPixels, 8)), nullptr));
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            writeText(0, static_cast<lxw_col_t>(i), m_columns[i].title, m_bold);
        m_row = 1;
    }

    void write(lxw_row_t row, lxw_col_t col, const ExportCell &cell) {
        switch (cell.kind) {
            case ExportCellKind::Empty:
                return;
            case ExportCellKind::Number:
                // NaN, infinities and values past the limit leave the switch and go out as text.
                if (std::isfinite(cell.number) && std::fabs(cell.number) <= kExactIntegers) {
                    check(worksheet_write_number(m_sheet, row, col, cell.number, nullptr));
                    return;
                }
                break;
            case ExportCellKind::Date:
                // 60.5 goes as text, 45000 as a plain date, 45000.5 with its time of day.
                if (std::isfinite(cell.number) && cell.number >= kFirstTrueSerial) {
                    const bool timeOfDay = cell.number != std::floor(cell.number);
                    check(worksheet_write_number(m_sheet, row, col, cell.number,
                                                 timeOfDay ? m_dateTime : m_date));
                    return;
                }
                break;
            case ExportCellKind::Text:
                break;
        }
        if (!cell.text.empty())
            writeText(row, col, cell.text, nullptr);
    }

    void writeText(lxw_row_t row, lxw_col_t col, std::string_view text, lxw_format *format) {
        text = cleanText(text, m_clean);
        // A spreadsheet cell holds 32767 characters at most.
        m_text.assign(text.substr(0, prefixOfChars(text, kMaxCellChars)));
        check(worksheet_write_string(m_sheet, row, col, m_text.c_str(), format));
    }

    std::int64_t m_rowsPerSheet;
    std::string m_tmpdir;
    lxw_workbook *m_book = nullptr;  // Owned until closed.
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr, *m_date = nullptr, *m_dateTime = nullptr;
    std::vector<ExportColumn> m_columns;
    std::int64_t m_row = 0;
    int m_sheets = 0;
    std::string m_clean;
    // A string_view promises no terminating zero, so the text is copied here for c_str(); the
    // buffer is reused from cell to cell.
    std::string m_text;
};

}  // namespace

std::unique_ptr<TableWriter> MakeXlsxTableWriter(const std::string &path, std::int64_t expectedRows,
                                                 std::int64_t rowsPerSheet) {
    return std::make_unique<XlsxTableWriter>(path, expectedRows, rowsPerSheet);
}
