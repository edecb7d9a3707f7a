#pragma once

#include <memory>
#include <string>
#include <vector>

#include "listframe/BaseListFrame.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/Recordset.h"

// Account-set rows after the progress view's exception list: l_ztbh (key), vc_name, l_errCode
// and l_flag (small codes, for pick lists and check boxes).
inline RecordsetPtr accountRows(int count, int firstKey = 1) {
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer},
                                 {"vc_name", RsType::Text},
                                 {"l_errCode", RsType::Integer},
                                 {"l_flag", RsType::Integer}});
    for (int i = 0; i < count; ++i) {
        const int key = firstKey + i;
        rs->appendRow({Variant(key), Variant("账套" + std::to_string(key)), Variant(key % 3),
                       Variant(key % 2)});
    }
    return rs;
}

inline RecordsetPtr rowsWithKeys(const std::vector<int> &keys) {
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer},
                                 {"vc_name", RsType::Text},
                                 {"l_errCode", RsType::Integer},
                                 {"l_flag", RsType::Integer}});
    for (int key : keys)
        rs->appendRow({Variant(key), Variant("账套" + std::to_string(key)), Variant(key % 3),
                       Variant(key % 2)});
    return rs;
}

inline std::unique_ptr<TADODataSet> adoDataSet(RecordsetPtr rs) {
    auto ds = std::make_unique<TADODataSet>();
    ds->setRecordset(std::move(rs));
    return ds;
}

// The two dataset kinds the frame's paths tell apart.
enum class Kind { Ado, Mem };

// The rows of rowsWithKeys, as either kind.
inline std::unique_ptr<TDataSet> makeDataSet(Kind kind, const std::vector<int> &keys) {
    if (kind == Kind::Ado)
        return adoDataSet(rowsWithKeys(keys));
    auto mem = std::make_unique<TMemDataSet>();
    mem->setFields({{"l_ztbh", ftInteger},
                    {"vc_name", ftWideString},
                    {"l_errCode", ftInteger},
                    {"l_flag", ftInteger}});
    for (int key : keys)
        mem->appendRow({Variant(key), Variant("账套" + std::to_string(key)), Variant(key % 3),
                        Variant(key % 2)});
    mem->Open();
    return mem;
}

// A frame with its dataset bound directly, as owners that skip RefreshData do.
struct BoundFrame {
    TBaseListFrame frame;
    std::unique_ptr<TADODataSet> data;

    explicit BoundFrame(RecordsetPtr rs, std::string_view lookField = "l_ztbh")
        : data(adoDataSet(std::move(rs))) {
        frame.setLookField(lookField);
        frame.dsData()->setDataSet(data.get());
    }
};
