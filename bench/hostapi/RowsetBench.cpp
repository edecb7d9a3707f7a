// XmlToRecordSet against the bare parse of the same reply plus a plain typed walk over it, in
// the same run; and the memory the built recordset keeps against the reply's size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <pugixml.hpp>

#include "hostapi/core/RowsetXml.h"
#include "hostapi/keloLib.h"

namespace {

// A ProcessException-like reply: two integers and four texts per row, Chinese among them.
const std::string &exceptionReply() {
    static const std::string xml = [] {
        RowsetXmlWriter w({{"l_ztbh", RsType::Integer},
                           {"l_errCode", RsType::Integer},
                           {"vc_error", RsType::Text},
                           {"vc_name", RsType::Text},
                           {"vc_source", RsType::Text},
                           {"vc_exception", RsType::Text}});
        const char *sources[] = {"GZ", "PLZZ", "RZQS", "GGSJ", "DZDZ"};
        for (int i = 0; i < 100'000; ++i) {
            const Variant row[] = {
                Variant(i + 1),
                Variant(-90001 - i % 20),
                Variant(i % 3 ? "估值表未生成" : "清算文件缺失"),
                Variant("长江成长混合型证券投资基金（" + std::to_string(i) + "）"),
                Variant(sources[i % 5]),
                Variant("账套 " + std::to_string(i + 1) +
                        " 估值表未生成（错误码 -90001），请核对后重新处理"),
            };
            w.addRow(row, 6);
        }
        return w.finish();
    }();
    return xml;
}

// What any reader has to do at least: parse, then turn every value into a value of its type
// (numbers into integers, texts into strings), kept in one flat table.
struct PlainValue {
    long long number = 0;
    std::string text;
};

std::vector<PlainValue> parseAndWalk(const std::string &xml) {
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    std::vector<PlainValue> table;
    table.reserve(600'000);
    const pugi::xml_node data = doc.document_element().child("rs:data");
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        int column = 0;
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute(), ++column) {
            const char *v = a.value();
            PlainValue &value = table.emplace_back();
            if (column < 2)
                std::from_chars(v, v + std::strlen(v), value.number);
            else
                value.text = v;
        }
    }
    return table;
}

void BM_XmlToRecordSet_vs_ParseAndWalk_100k(benchmark::State &state) {
    const std::string &xml = exceptionReply();
    using Clock = std::chrono::steady_clock;
    double baseline = 0, reader = 0;
    // The two run in phases of their own: the reader frees the parser's pages while it fills
    // the recordset, and alternating them would time each on the heap the other left.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::vector<PlainValue> table = parseAndWalk(xml);
        benchmark::DoNotOptimize(table.data());
        baseline += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        table = {};  // freed outside the timing
    }
    const auto rounds = state.iterations();
    for (benchmark::IterationCount i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        RecordsetPtr rs = XmlToRecordSet(xml);
        benchmark::DoNotOptimize(rs.get());
        reader += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        rs.reset();
    }
    const auto n = static_cast<double>(rounds);
    state.counters["reader_ms"] = reader / n;
    state.counters["parse_walk_ms"] = baseline / n;
    state.counters["ratio"] = reader / baseline;  // must stay within 2
    state.counters["reply_MB"] = static_cast<double>(xml.size()) / 1e6;
}
BENCHMARK(BM_XmlToRecordSet_vs_ParseAndWalk_100k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RecordsetMemory_vs_ReplySize_100k(benchmark::State &state) {
    const std::string &xml = exceptionReply();
    double ratio = 0, kept = 0;
    for (auto _ : state) {
        malloc_trim(0);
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
    const RecordsetPtr rs = XmlToRecordSet(exceptionReply());
    for (auto _ : state)
        benchmark::DoNotOptimize(writeRowsetXml(*rs).size());
}
BENCHMARK(BM_WriteRowsetXml_100k)->Unit(benchmark::kMillisecond);

}  // namespace
