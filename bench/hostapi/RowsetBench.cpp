// The rowset reader on replies the business service produced from a demo database (real names,
// real error codes and texts): against a like-for-like baseline in the same run, the memory the
// recordset keeps against the reply's size, and the writer.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pugixml.hpp>

#include "bench/host/service/BenchDemoService.h"
#include "hostapi/core/RowsetXml.h"
#include "hostapi/keloLib.h"

namespace {

constexpr std::int32_t kBusinessDate = 46013;

// The open exceptions of a demo database in which every account set reports one: the largest
// reply qvhost reads. 106,500 account sets give about 100,000 rows, 1,000,000 about 940,000.
const std::string &exceptionReply(int accountSets) {
    static std::map<int, std::string> replies;
    std::string &reply = replies[accountSets];
    if (!reply.empty())
        return reply;
    const QString db = benchFile(("rowset-" + std::to_string(accountSets) + ".db").c_str());
    DemoDataOptions options;
    options.accountSets = accountSets;
    options.exceptionPercent = 100;
    options.businessDate = kBusinessDate;
    {
        const auto service = benchDemoService(db, options);
        std::string error;
        if (service->call("ProcessException",
                          "<Param Ywrq=\"" + std::to_string(kBusinessDate) + "\" />", reply,
                          error) < 0)
            reply.clear();
    }
    QFile::remove(db);
    return reply;
}

// The like-for-like baseline: what a good engineer writes for the same result with the parser
// the project already has. The reply is parsed in place with the flags the reader's tree path
// uses (pugixml's defaults), then every attribute of every row is typed by its column (integers
// through from_chars, texts copied into the cell, inline when short) into 16-byte cells (the
// recordset's own Variant) of one row-major vector reserved from the row count; a column a row
// leaves out is Null. It resolves no namespaces and checks no names, nesting or value ranges,
// so it is the least any reader that builds the tree does: a fair floor for the reader.
std::vector<Variant> parseInPlaceAndType(std::string &buffer) {
    pugi::xml_document doc;
    doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node root = doc.document_element();
    std::vector<const char *> names;
    std::vector<bool> integer;
    for (pugi::xml_node c :
         root.child("s:Schema").child("s:ElementType").children("s:AttributeType")) {
        names.push_back(c.attribute("name").value());
        integer.push_back(std::strcmp(c.child("s:datatype").attribute("dt:type").value(), "int") ==
                          0);
    }
    const std::size_t width = names.size();
    const pugi::xml_node data = root.child("rs:data");
    std::size_t rows = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling())
        ++rows;
    std::vector<Variant> cells;
    cells.reserve(rows * width);
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        const std::size_t base = cells.size();
        cells.resize(base + width, Variant::null());
        std::size_t column = 0;
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            // Attributes come in column order; a Null leaves its column out.
            while (column < width && std::strcmp(a.name(), names[column]) != 0)
                ++column;
            if (column == width)
                break;
            const char *v = a.value();
            if (integer[column]) {
                std::int64_t n = 0;
                std::from_chars(v, v + std::strlen(v), n);
                cells[base + column] = Variant(n);
            } else {
                cells[base + column] = Variant(std::string_view(v));
            }
            ++column;
        }
    }
    return cells;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The allocator gathers freed small blocks at the next larger request: without this, whichever
// side asks first would pay for the cells the other just freed.
void settleHeap() {
    void *block = std::malloc(4096);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

// Rounds alternate between the two, each on a fresh copy of the reply made outside the timing;
// results are freed outside it too. The reader takes its copy over and frees it inside its
// timing, the baseline's is freed outside: if anything, that favours the baseline.
void BM_XmlToRecordSet_vs_ParseInPlaceAndType(benchmark::State &state) {
    const std::string &xml = exceptionReply(static_cast<int>(state.range(0)));
    if (xml.empty()) {
        state.SkipWithError("the service gave no reply");
        return;
    }
    // Memory stays with the process between rounds, so neither side pays for fresh pages the
    // other handed back: this compares the work of reading, not the kernel's page zeroing (which
    // would favour the reader: it needs much less memory).
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    using Clock = std::chrono::steady_clock;
    std::vector<double> baseline, reader;
    std::int64_t rows = 0;
    long baselineFaults = 0, readerFaults = 0;
    for (auto _ : state) {
        std::string copy = xml;
        settleHeap();
        long f0 = faults();
        auto t0 = Clock::now();
        std::vector<Variant> cells = parseInPlaceAndType(copy);
        baseline.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        baselineFaults += faults() - f0;
        benchmark::DoNotOptimize(cells.data());
        cells = {};
        copy = xml;
        settleHeap();
        f0 = faults();
        t0 = Clock::now();
        RecordsetPtr rs = XmlToRecordSet(std::move(copy));
        reader.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        readerFaults += faults() - f0;
        rows = rs ? rs->RecordCount() : -1;
        rs.reset();
        copy = {};
    }
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // the allocator's defaults again
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["reply_MB"] = static_cast<double>(xml.size()) / 1e6;
    state.counters["reader_ms"] = median(reader);
    state.counters["baseline_ms"] = median(baseline);
    state.counters["ratio"] = median(reader) / median(baseline);  // goal: at most 0.8
    // The same from each round's own pair: a burst of load on a shared machine then spoils one
    // round of both sides instead of the median of one.
    std::vector<double> paired;
    for (std::size_t i = 0; i < reader.size(); ++i)
        paired.push_back(reader[i] / baseline[i]);
    state.counters["paired_ratio"] = median(paired);
    const auto rounds = static_cast<double>(state.iterations());
    state.counters["reader_page_faults"] = static_cast<double>(readerFaults) / rounds;
    state.counters["baseline_page_faults"] = static_cast<double>(baselineFaults) / rounds;
}
// More rounds at 100k, where a round is short and a burst of load moves it most.
BENCHMARK(BM_XmlToRecordSet_vs_ParseInPlaceAndType)
    ->Arg(106'500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(31);
BENCHMARK(BM_XmlToRecordSet_vs_ParseInPlaceAndType)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

void BM_RecordsetMemory_vs_ReplySize_100k(benchmark::State &state) {
    const std::string &xml = exceptionReply(106'500);
    double ratio = 0, kept = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        RecordsetPtr rs = XmlToRecordSet(xml);
        const std::size_t after = mallinfo2().uordblks;
        kept = static_cast<double>(after - before);
        ratio = kept / static_cast<double>(xml.size());  // must stay within 4
        benchmark::DoNotOptimize(rs.get());
    }
    state.counters["recordset_MB"] = kept / 1e6;
    state.counters["reply_MB"] = static_cast<double>(xml.size()) / 1e6;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_RecordsetMemory_vs_ReplySize_100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteRowsetXml_100k(benchmark::State &state) {
    const RecordsetPtr rs = XmlToRecordSet(exceptionReply(106'500));
    for (auto _ : state)
        benchmark::DoNotOptimize(writeRowsetXml(*rs).size());
}
BENCHMARK(BM_WriteRowsetXml_100k)->Unit(benchmark::kMillisecond);

}  // namespace
