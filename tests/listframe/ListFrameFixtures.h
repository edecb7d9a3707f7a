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
