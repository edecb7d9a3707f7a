// A million-record list exported through the frame (the grid's columns, captions of coded
// values, serial numbers, typed cells) to CSV and to XLSX, each beside a baseline timed in the
// same run on the same records: for CSV, fprintf of the same cells' texts; for XLSX, the
// spreadsheet library writing the same cells directly in its constant-memory mode. The resident
// memory the export adds is sampled as it runs.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "listframe/BaseListFrame.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/OleDate.h"
#include "platform/data/Recordset.h"
#include "platform/widgets/ColumnEh.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMillion = 1'000'000;

// buildRows picks from these tables with fixed moduli, 8 here and 5 for kKinds. An entry added
// without changing the modulus would stay unused, and an entry removed would let the index run
// past the end.
const char *const kRivers[] = {"珠江", "松花江", "东海", "泰山", "黄河", "长江", "华山", "洞庭"};
const char *const kKinds[] = {"债券增强债券型证券投资基金", "医疗健康债券型证券投资基金",
                              "中证500指数混合型证券投资基金", "科技创新货币市场基金",
                              "成长股票型证券投资基金"};
// The order is tied to the codes: fzr0N stands for entry N-1, so fzr02 is 王敏. Both baselines index
// this array by the code's last digit, and the PickList in ExportFrame has to keep the same order
// for the outputs to match.
const char *const kPeople[] = {"张伟", "王敏", "李涛", "刘帆", "陈军", "杨洋"};

// Account sets as the demo database names them, a person in charge by code, a date, an amount.
RecordsetPtr buildRows(int rows) {
    // Both baselines read these fields by position, 0 to 4, so a reordered or inserted field must
    // be followed there.
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer},
                                 {"vc_name", RsType::Text},
                                 {"vc_fzr", RsType::Text},
                                 {"d_date", RsType::Date},
                                 {"en_amount", RsType::Double}});
    rs->reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        // Unsigned multiplication wraps modulo 2^32 and scatters the row number, so values vary
        // between rows yet are the same in every run. For i = 1, u is 2654435761: u % 8 = 1 gives
        // 松花江, (u >> 8) % 5 = 4 the last kind, 1 + (u >> 12) % 6 = 2 the code fzr02, and (u %
        // 400000) * 0.25 the amount 8940.25.
        const auto u = static_cast<std::uint32_t>(i) * 2654435761u;
        // Each full-width bracket takes three bytes in UTF-8, so with four digits and the
        // terminator the text needs 11 bytes. The modulo below keeps the number to four digits.
        char number[16];
        std::snprintf(number, sizeof number, "（%04d）", i % 10000);
        rs->appendRow({i + 1, std::string(kRivers[u % 8]) + kKinds[(u >> 8) % 5] + number,
                       "fzr0" + std::to_string(1 + (u >> 12) % 6),
                       Variant::fromDate(46000.0 + (u >> 16) % 365), (u % 400000) * 0.25});
    }
    return rs;
}

// The frame as a host sets it up: serial numbers, titles, a coded column with captions.
struct ExportFrame {
    TBaseListFrame frame;
    TADODataSet data;

    explicit ExportFrame(RecordsetPtr rows) {
        data.setRecordset(std::move(rows));
        frame.setLookField("l_ztbh");
        frame.setbShowSerialNO(true);
        frame.ApplyColumnSpec(frame.FindColumn("l_ztbh", true), "title=账套号,width=60");
        frame.ApplyColumnSpec(frame.FindColumn("vc_name", true), "title=账套,width=260");
        TColumnEh *person = frame.FindColumn("vc_fzr", true);
        person->Title().setCaption(QStringLiteral("负责人"));
        // Keys and captions pair up by position, so both lists need the same length and order.
        person->KeyList().setCommaText("fzr01,fzr02,fzr03,fzr04,fzr05,fzr06");
        person->PickList().setCommaText("张伟,王敏,李涛,刘帆,陈军,杨洋");
        frame.ApplyColumnSpec(frame.FindColumn("d_date", true), "title=日期,width=90");
        frame.ApplyColumnSpec(frame.FindColumn("en_amount", true), "title=金额,width=90");
        frame.dsData()->setDataSet(&data);
    }
};

// The second field of statm is the resident size in pages; the result is in units of 1e6 bytes. If
// the file can't be opened, the figure is 0.
double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// The process id keeps benchmark processes running at the same time from overwriting each other's
// files.
std::filesystem::path benchFile(const char *name) {
    return std::filesystem::temp_directory_path() /
           ("qv-export-bench-" + std::to_string(::getpid()) + "-" + name);
}

// The same cells' texts, written by fprintf without the grid: no quoting, no captions table.
double fprintfBaseline(const Recordset &rs, const std::string &path) {
    // The clock covers opening and closing too, so the final flush of buffered output is counted.
    const auto start = Clock::now();
    FILE *out = std::fopen(path.c_str(), "wb");
    std::fputs("\xEF\xBB\xBF序号,账套号,账套,负责人,日期,金额\r\n", out);
    const std::int64_t count = rs.RecordCount();
    // Record positions start at 1, so p also serves as the serial number.
    for (std::int64_t p = 1; p <= count; ++p) {
        const Variant person = rs.valueAt(p, 2);
        // Held in a local so that the view taken from it stays valid while the caption is looked
        // up. The code must not be empty, since back() needs a character; buildRows ends each code
        // in a digit from 1 to 6.
        const std::string_view code = person.textView();
        const char *caption = kPeople[code.back() - '1'];
        const std::string date = formatOleDate(rs.valueAt(p, 3).toFloat()).value_or("");
        // The name is copied into a string because %s needs a terminating zero, which a
        // string_view doesn't promise.
        std::fprintf(out, "%lld,%lld,%s,%s,%s,%.15g\r\n", static_cast<long long>(p),
                     static_cast<long long>(rs.valueAt(p, 0).toInt()),
                     std::string(rs.valueAt(p, 1).textView()).c_str(), caption, date.c_str(),
                     rs.valueAt(p, 4).toFloat());
    }
    std::fclose(out);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The library itself on the same cells, in its constant-memory mode.
double libraryBaseline(const Recordset &rs, const std::string &path) {
    const auto start = Clock::now();
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is begun, so rows must be written in
    // ascending order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const char *titles[] = {"序号", "账套号", "账套", "负责人", "日期", "金额"};
    // Titles take sheet row 0, which lets record p go to sheet row p without an offset.
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, c, titles[c], nullptr);
    const std::int64_t count = rs.RecordCount();
    // Declared outside the loop so its buffer is reused from record to record.
    std::string name;
    for (std::int64_t p = 1; p <= count; ++p) {
        const auto row = static_cast<lxw_row_t>(p);
        worksheet_write_number(sheet, row, 0, static_cast<double>(p), nullptr);
        worksheet_write_number(sheet, row, 1, rs.valueAt(p, 0).toFloat(), nullptr);
        name.assign(rs.valueAt(p, 1).textView());
        worksheet_write_string(sheet, row, 2, name.c_str(), nullptr);
        const Variant person = rs.valueAt(p, 2);
        worksheet_write_string(sheet, row, 3, kPeople[person.textView().back() - '1'], nullptr);
        // The date is stored as a plain serial number; the cell format makes it show as a date.
        worksheet_write_number(sheet, row, 4, rs.valueAt(p, 3).toFloat(), date);
        worksheet_write_number(sheet, row, 5, rs.valueAt(p, 4).toFloat(), nullptr);
    }
    // Closing assembles the file and frees the workbook with its formats, so it belongs inside the
    // timed span.
    workbook_close(book);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void runExport(benchmark::State &state, const char *file, bool xlsx) {
    ExportFrame f(buildRows(kMillion));
    const std::filesystem::path path = benchFile(file);
    double ours = 0;
    double grown = 0;
    for (auto _ : state) {
        const double before = residentMb();
        const auto start = Clock::now();
        const ExportResult result = f.frame.ExportToFile(
            QString::fromStdString(path.string()), [&](std::int64_t, std::int64_t) {
                // Keeps the highest growth over all iterations, each measured against the level
                // just before its own export.
                grown = std::max(grown, residentMb() - before);
                return true;
            });
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        if (!result.ok || result.rows != kMillion)
            state.SkipWithError(result.error.c_str());
    }
    const std::uintmax_t size = std::filesystem::file_size(path);
    const std::filesystem::path plain = benchFile(xlsx ? "baseline.xlsx" : "baseline.csv");
    // Runs once, after the timing loop, so neither the benchmark's own time nor the memory figure
    // includes it.
    const double baseline = xlsx ? libraryBaseline(*f.data.Recordset(), plain.string())
                                 : fprintfBaseline(*f.data.Recordset(), plain.string());
    std::filesystem::remove(path);
    std::filesystem::remove(plain);
    state.counters["file_mb"] = static_cast<double>(size) / 1e6;
    state.counters["rss_growth_mb"] = grown;
    state.counters[xlsx ? "library_ms" : "fprintf_ms"] = baseline * 1e3;
    // ours is a sum over iterations while the baseline ran once, hence the division: 3 s over two
    // exports against a 1 s baseline gives 1.5.
    state.counters[xlsx ? "x_library" : "x_fprintf"] =
        ours / static_cast<double>(state.iterations()) / baseline;
}

void BM_ExportCsv(benchmark::State &state) {
    runExport(state, "list.csv", false);
}
void BM_ExportXlsx(benchmark::State &state) {
    runExport(state, "list.xlsx", true);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
