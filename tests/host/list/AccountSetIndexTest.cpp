#include <gtest/gtest.h>

#include "host/list/AccountSetIndex.h"

namespace {

// Keys in list order (the list's own statement gives key order; a changed one may not):
// each key is found with its row's place, and a key the list does not hold is not.
TEST(AccountSetIndex, FindsEachKeyAtItsRowInEitherOrder) {
    for (const std::vector<int> &keys : {std::vector<int>{1, 2, 5, 9}, {9, 1, 5, 2}}) {
        auto rows = Recordset::create({{"l_ztbh", RsType::Integer},
                                       {"state", RsType::Integer},
                                       {"VC_LLR", RsType::Text},
                                       {"l_version", RsType::Integer}});
        for (const int key : keys)
            rows->appendRow({Variant(key), Variant(3), Variant(key == 5 ? " FZR02 " : "fzr01"),
                             Variant(key * 10)});
        const TAccountSetIndex index = TAccountSetIndex::build(*rows, "fzr02");
        ASSERT_EQ(index.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(keys[i]);
            const TAccountSetIndex::Entry *e = index.find(keys[i]);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->position, static_cast<std::int64_t>(i) + 1);
            EXPECT_EQ(e->version, keys[i] * 10);
            EXPECT_EQ(e->mine, keys[i] == 5);
        }
        for (const int missing : {0, 3, 10})
            EXPECT_EQ(index.find(missing), nullptr) << missing;
    }
}

}  // namespace
