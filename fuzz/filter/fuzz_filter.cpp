// Feeds arbitrary criteria text to a recordset's filter (and, for coverage of the other
// parser, its sort): any input must give a filter or an EDatabaseError, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"
#include "platform/data/Recordset.h"

namespace {

// Built anew for each input, because the filter, the deletion and the sort all work on the
// recordset they are given, and one input must not shape the next.
RecordsetPtr fixedRecordset() {
    auto rs = Recordset::create({
        {"l_type", RsType::Integer},
        {"vc_name", RsType::Text},
        {"en_amount", RsType::Numeric, 18, 4},
        {"d_date", RsType::DateTime},
        {"b_flag", RsType::Boolean},
        {"账套", RsType::Text},
    });
    // A date is a number of days whose fraction is the time of day, so day + 0.5 is noon on 22
    // December 2026 and day - 1 is midnight on the 21st.
    const double day = *encodeOleDate({2026, 12, 22});
    rs->appendRow({3, "Alpha", 1.5, Variant::fromDate(day), true, "甲"});
    rs->appendRow({-1, "O'Neil", -2.0, Variant::fromDate(day + 0.5), false, "乙"});
    // Texts that look like a number and a date give comparisons between text and other types
    // something to convert.
    rs->appendRow({7, "12", 100.0, Variant::fromDate(day - 1), true, "2026-12-22"});
    rs->appendRow({Variant::null(), Variant::null(), Variant::null(), Variant::null()});
    rs->appendRow({3, std::string(40, 'z'), 0.0, 0.0, false, "true"});
    return rs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const RecordsetPtr rs = fixedRecordset();
    auto clone = rs->Clone();
    try {
        rs->setFilter(text);
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
            (void)rs->value(0);
        if (rs->RecordCount() > 0) {
            rs->Delete();
            (void)clone->RecordCount();
        }
    } catch (const EDatabaseError &) {
    }
    // The sort has its own try block, so a text the filter refuses still reaches the sort parser
    // through the clone.
    try {
        clone->setSort(text);
        (void)clone->valueAt(1, 1);
    } catch (const EDatabaseError &) {
    }
    return 0;
}
