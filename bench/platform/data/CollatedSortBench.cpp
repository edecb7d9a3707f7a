// The title-click sort of a million records by a text column in the Chinese collation (one
// sort key per text, compared as bytes) beside std::stable_sort of the same texts in code-point
// order, timed in the same run, on three kinds of text: people's names as an office has them,
// random texts, and texts behind one long shared prefix.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/platform/data/StableSortBaseline.h"
#include "platform/data/Recordset.h"

namespace {

constexpr int kMillion = 1'000'000;

const char *const kSurnames[] = {
    "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐",   "孙",   "马",   "朱",  "胡",
    "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许",   "韩",   "冯",   "邓",  "曹",
    "彭", "曾", "肖", "田", "董", "袁", "潘", "于", "蒋", "蔡", "欧阳", "司马", "诸葛", "上官"};
const char *const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                              "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                              "刚", "桂", "英", "华", "玉", "兰", "飞", "鹏", "斌", "帆",
                              "辉", "宇", "浩", "凯", "婷", "雪", "琳", "晨", "欣", "博"};

std::string personName(std::mt19937 &random) {
    std::string name = kSurnames[random() % std::size(kSurnames)];
    name += kGiven[random() % std::size(kGiven)];
    if (random() % 3 != 0)
        name += kGiven[random() % std::size(kGiven)];
    return name;
}

std::string randomText(std::mt19937 &random) {
    std::string text;
    const int length = 4 + static_cast<int>(random() % 9);
    for (int i = 0; i < length; ++i) {
        if (random() % 2) {
            text += static_cast<char>('a' + random() % 26);
        } else {  // a character of the CJK block, as UTF-8
            const std::uint32_t c = 0x4E00 + random() % 0x5000;
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

std::string prefixedText(std::mt19937 &random) {
    return "广州市天河区珠江新城某某基金管理有限公司-账套-2026-12-" +
           std::to_string(random() % 10'000'000);
}

RecordsetPtr rowsOf(std::string (*make)(std::mt19937 &)) {
    std::mt19937 random(20261226);
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer}, {"vc_name", RsType::Text}});
    rs->reserve(kMillion);
    for (int i = 0; i < kMillion; ++i)
        rs->appendRow({i, make(random)});
    return rs;
}

void runSort(benchmark::State &state, std::string (*make)(std::mt19937 &)) {
    TimeSortAgainstStableSort(state, rowsOf(make), "vc_name", 1);
}

void BM_CollatedSort_PeopleNames(benchmark::State &state) {
    runSort(state, personName);
}
void BM_CollatedSort_RandomTexts(benchmark::State &state) {
    runSort(state, randomText);
}
void BM_CollatedSort_LongSharedPrefix(benchmark::State &state) {
    runSort(state, prefixedText);
}
BENCHMARK(BM_CollatedSort_PeopleNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollatedSort_RandomTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollatedSort_LongSharedPrefix)->Unit(benchmark::kMillisecond);

}  // namespace
