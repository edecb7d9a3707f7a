// The table writers on their own: CSV read back with an RFC 4180 reader, XLSX unpacked and its
// cells and types checked, and what a cancelled or failed export leaves behind.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "listframe/core/TableExport.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, which the content checks then report as a
// mismatch.
std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One member of a zip archive, through the unzip tool.
std::string unzipMember(const fs::path &archive, const std::string &member) {
    // The single quotes let the shell take paths with spaces as one word; neither argument may
    // contain a single quote itself.
    const std::string command = "unzip -p '" + archive.string() + "' '" + member + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // If the pipe could not be opened the loop is skipped and the result is empty. A missing
    // member also gives an empty string, so callers check for content.
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe)
        ::pclose(pipe);
    return out;
}

// RFC 4180: fields separated by commas, records by CRLF, quoted fields with doubled quotes.
std::vector<std::vector<std::string>> parseCsv(std::string_view text) {
    // One record is open from the start, and each CRLF closes it and opens the next. Fields are
    // stored only at a comma or CRLF, so the last record must end in CRLF too; text after the
    // final CRLF would be lost.
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the closing one. In "say ""hi""" the first
            // two of the last three quotes give one quote character and the third ends the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Inside quotes, commas and line breaks are plain data.
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().push_back(std::move(field));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // field is collected.
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.back().push_back(std::move(field));
            field.clear();
            records.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    // The CRLF after the last record has opened one more that never got a field; without this the
    // count would be one too high.
    if (records.back().empty())
        records.pop_back();
    return records;
}

// A small table of every cell kind; row i's cells depend on i.
struct Table {
    std::vector<ExportColumn> columns{{"编号", 40}, {"名称", 200}, {"日期", 90}, {"备注", 70}};
    // Kept as a member so that the strings outlive the call to fill, whether a cell views or
    // copies them. The next row overwrites them.
    std::vector<std::string> texts;

    ExportRowSource rows(std::int64_t count) {
        ExportRowSource source;
        source.rowCount = count;
        // The source holds a pointer to this table, so the table must live as long as the source
        // is used. The caller must pass in at least four cells, one per column.
        source.fill = [this](std::int64_t i, std::vector<ExportCell> &cells) {
            // Only row 0 has a name that needs CSV quoting: a comma, quotes and a CRLF in one
            // field. Later rows have a plain one.
            texts = {std::to_string(i + 1), i == 0 ? "含,逗号 \"引号\"\r\n换行" : "账套",
                     "2026-12-24", ""};
            cells[0] = {ExportCellKind::Number, static_cast<double>(i + 1), texts[0]};
            cells[1] = {ExportCellKind::Text, 0, texts[1]};
            // Day 46380 is 2026-12-24 counted from the end of 1899. Row 1 adds half a day, noon,
            // so that one cell has a time of day while its text stays a plain date.
            cells[2] = {ExportCellKind::Date, 46380.0 + (i == 1 ? 0.5 : 0), texts[2]};
            cells[3] = {ExportCellKind::Empty, 0, texts[3]};
        };
        return source;
    }
};

TEST(TableExport, CsvReadsBackAsShownWithBomAndQuoting) {
    TestFolder folder("csv");
    const fs::path path = folder.path() / "out.csv";
    Table table;
    const ExportResult result =
        ExportTable(path.string(), ExportFormat::Csv, table.columns, table.rows(3));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.rows, 3);
    const std::string text = readFile(path);
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    // Skips the three BOM bytes, which would otherwise become part of the first title.
    const auto records = parseCsv(std::string_view(text).substr(3));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"编号", "名称", "日期", "备注"}));
    EXPECT_EQ(records[1],
              (std::vector<std::string>{"1", "含,逗号 \"引号\"\r\n换行", "2026-12-24", ""}));
    EXPECT_EQ(records[3][1], "账套");
    EXPECT_EQ(fs::directory_iterator(folder.path())->path(), path);  // no temporary file left
}

TEST(TableExport, XlsxKeepsTypesTitlesWidthsAndFrozenRow) {
    TestFolder folder("xlsx");
    const fs::path path = folder.path() / "out.xlsx";
    Table table;
    const ExportResult result =
        ExportTable(path.string(), ExportFormat::Xlsx, table.columns, table.rows(2));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.sheets, 1);
    const std::string sheet = unzipMember(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.empty());
    const std::string styles = unzipMember(path, "xl/styles.xml");
    struct Case {
        const char *what;
        const char *fragment;
    };
    // Titles take sheet row 1, so table row i is at i + 2: C2 is the plain date of row 0 and C3
    // the noon of row 1, each with its own style. The width is 200 / 7 cut down to a 256th: 7314 /
    // 256 = 28.5703125.
    const Case cases[] = {
        {"bold title", "<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>编号</t>"},
        {"frozen title row", "ySplit=\"1\" topLeftCell=\"A2\""},
        {"number as number", "<c r=\"A2\"><v>1</v></c>"},
        {"text as text", "<c r=\"B3\" t=\"inlineStr\"><is><t>账套</t>"},
        {"date as a date number", "<c r=\"C2\" s=\"2\"><v>46380</v></c>"},
        {"date and time", "<c r=\"C3\" s=\"3\"><v>46380.5</v></c>"},
        {"width from the grid (200 px)", "<col min=\"2\" max=\"2\" width=\"28.5703125\""},
    };
    for (const Case &c : cases)
        EXPECT_NE(sheet.find(c.fragment), std::string::npos) << c.what;
    EXPECT_EQ(sheet.find("r=\"D2\""), std::string::npos);  // empty cells are not written
    EXPECT_NE(styles.find("yyyy-mm-dd"), std::string::npos);
    EXPECT_NE(styles.find("<b/>"), std::string::npos);
}

TEST(TableExport, XlsxGoesOnOnFurtherSheetsPastTheRowLimit) {
    TestFolder folder("sheets");
    const fs::path path = folder.path() / "out.xlsx";
    Table table;
    // The last argument limits the data rows per sheet, with the title row not counted: seven rows
    // at 3 split into 3, 3 and 1, so row 7 is A2 of the third sheet. Were the title counted, there
    // would be four sheets.
    const ExportResult result =
        ExportTable(path.string(), ExportFormat::Xlsx, table.columns, table.rows(7), {}, 3);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.sheets, 3);
    const std::string third = unzipMember(path, "xl/worksheets/sheet3.xml");
    EXPECT_NE(third.find("<t>编号</t>"), std::string::npos);           // titles again
    EXPECT_NE(third.find("<c r=\"A2\"><v>7</v>"), std::string::npos);  // the seventh row
    EXPECT_NE(unzipMember(path, "xl/workbook.xml").find("数据 (3)"), std::string::npos);
}

TEST(TableExport, CancelledOrFailedLeavesTheEarlierFileAndNoTemporary) {
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx}) {
        TestFolder folder("cancel");
        const fs::path path = folder.path() / "out.file";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the export starts.
        std::ofstream(path) << "earlier";
        Table table;
        std::int64_t lastDone = -1;
        const ExportResult cancelled =
            ExportTable(path.string(), format, table.columns, table.rows(10000),
                        [&](std::int64_t done, std::int64_t) {
                            lastDone = done;
                            // Goes on at the zero report and cancels at the first one with rows
                            // done, so the export stops after it has begun its work.
                            return done == 0;
                        });
        EXPECT_TRUE(cancelled.cancelled);
        EXPECT_FALSE(cancelled.ok);
        EXPECT_GT(lastDone, 0);

        ExportRowSource failing = table.rows(10);
        failing.fill = [](std::int64_t i, std::vector<ExportCell> &) {
            // Throws at the sixth row, after five have gone through. ExportTable must turn the
            // exception into a failed result that carries its message.
            if (i == 5)
                throw std::runtime_error("数据已改变");
        };
        const ExportResult failed = ExportTable(path.string(), format, table.columns, failing);
        EXPECT_FALSE(failed.ok);
        EXPECT_NE(failed.error.find("数据已改变"), std::string::npos);

        // Checked after both attempts: neither may touch the file already at the target path.
        EXPECT_EQ(readFile(path), "earlier");
        int files = 0;
        for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder.path()))
            ++files;
        EXPECT_EQ(files, 1);
    }
}

TEST(TableExport, AMissingFolderIsToldAndFormatsComeFromTheExtension) {
    Table table;
    const ExportResult result = ExportTable("/nonexistent-folder-qv/out.csv", ExportFormat::Csv,
                                            table.columns, table.rows(1));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("/nonexistent-folder-qv"), std::string::npos);
    // The extension is matched without regard to case, and an unknown one such as .xls gives no
    // format instead of a default.
    EXPECT_EQ(ExportFormatOfPath("a.CSV"), ExportFormat::Csv);
    EXPECT_EQ(ExportFormatOfPath("b.Xlsx"), ExportFormat::Xlsx);
    EXPECT_EQ(ExportFormatOfPath("c.xls"), std::nullopt);
}

TEST(TableExport, ClipboardFormsQuoteAndEscape) {
    std::string tsv;
    const std::string_view texts[] = {"a", "b\tc", "say \"hi\"", "多\n行"};
    AppendTsvRow(tsv, texts);
    // A tab, a quote or a line break puts a field in quotes, with inner quotes doubled; the plain
    // a stays bare.
    EXPECT_EQ(tsv, "a\t\"b\tc\"\t\"say \"\"hi\"\"\"\t\"多\n行\"\r\n");
    std::string html;
    // Text that looks like a number gets the text format, or a spreadsheet would turn 007 into 7.
    // Other text and real numbers go without it.
    const ExportCell cells[] = {{ExportCellKind::Text, 0, "<b>&"},
                                {ExportCellKind::Text, 0, "007"},
                                {ExportCellKind::Number, 7, "7"}};
    AppendHtmlRow(html, cells, false);
    EXPECT_EQ(html,
              "<tr><td>&lt;b&gt;&amp;</td><td style=\"mso-number-format:'\\@'\">007</td>"
              "<td>7</td></tr>\n");
}

}  // namespace
