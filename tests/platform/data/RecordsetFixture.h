#pragma once

#include <vector>

#include "platform/data/OleDate.h"
#include "platform/data/Recordset.h"

// l_ztbh values, the rows' keys.
using Keys = std::vector<int>;

// A filter or sort text and the keys of the rows it leaves.
struct KeysCase {
    const char *text;
    Keys keys;
};

// Six rows of the kinds a reply carries: integer codes, texts (one with a quote, one Chinese
// field name), a BCD amount, dates, a Boolean, and a Null in every column but the key.
inline RecordsetPtr sampleRecordset() {
    auto rs = Recordset::create({
        {"l_ztbh", RsType::Integer},
        {"vc_name", RsType::Text},
        {"l_type", RsType::Integer},
        {"en_amount", RsType::Numeric, 18, 6},
        {"d_date", RsType::Date},
        {"b_done", RsType::Boolean},
        {"账套名称", RsType::Text, 0, 0, true},
    });
    const auto day = [](int d) { return Variant::fromDate(*encodeOleDate({2026, 12, d})); };
    rs->appendRow({1, "Alpha", 3, 10.5, day(20), true, "甲"});
    rs->appendRow({2, "beta", -1, 2.25, day(21), false, "乙"});
    rs->appendRow({3, "O'Neil", 3, -4.0, day(22), true, "丙"});
    rs->appendRow({4, "gamma", 1, 100.0, day(22), false, "丁"});
    rs->appendRow({5, Variant::null(), Variant::null(), Variant::null(), Variant::null(),
                   Variant::null(), Variant::null()});
    rs->appendRow({6, "ALPHA", 7, 10.5, day(23), true, "戊"});
    return rs;
}

// The l_ztbh values of the rows in the recordset's current order.
inline Keys keysInOrder(const RecordsetPtr &rs) {
    Keys keys;
    for (std::int64_t p = 1; p <= rs->RecordCount(); ++p)
        keys.push_back(static_cast<int>(rs->valueAt(p, 0).toInt()));
    return keys;
}
