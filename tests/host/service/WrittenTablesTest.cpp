/*
 * Checks the two parts that decide how far a standby must have replayed before a read may use it.
 * A server's text position becomes a 64-bit number, and WrittenTables notes the position of a
 * write for each table it touched. A read then asks for the position its own tables need, where 0
 * means it need not wait. The shipped catalogue's lists of read and written tables connect the
 * two.
 */
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "host/service/StandbyRouting.h"

namespace {

TEST(WalPosition, ReadsTheServersTextAndNothingElse) {
    EXPECT_EQ(parseWalPosition("0/0"), 0u);
    // The part before the slash is the high 32 bits and the part after it the low 32, both
    // hexadecimal, so positions compare as plain integers.
    EXPECT_EQ(parseWalPosition("16/B374D848"), (std::uint64_t{0x16} << 32) | 0xB374D848u);
    EXPECT_EQ(parseWalPosition("FFFFFFFF/FFFFFFFF"), ~std::uint64_t{0});
    EXPECT_GT(parseWalPosition("1/0"), parseWalPosition("0/FFFFFFFF"));
    // Unreadable text gives 0, the same as "0/0". "100000000/0" is refused because its nine digits
    // no longer fit 32 bits.
    for (const char *bad : {"", "16", "/1", "1/", "x/1", "100000000/0", "1/2/3"})
        EXPECT_EQ(parseWalPosition(bad), 0u) << bad;
}

// Which reads wait for a standby after which writes follows from the shipped catalogue's
// declarations alone.
TEST(WrittenTables, TheShippedCatalogueSaysWhichReadsFollowWhichWrites) {
    const ServiceCatalogue c = ServiceFixture::shippedCatalogue();
    // Records one write at position 100 and asks what the read needs: 100 when the two share a
    // table, 0 when they do not. Both methods must be in the catalogue.
    auto waits = [&](const char *write, const char *read) {
        WrittenTables written;
        written.record(c.find(write)->writes, 100);
        return written.neededFor(c.find(read)->reads) == 100;
    };
    EXPECT_TRUE(waits("Liquidate_Exception", "ProcessException"));
    EXPECT_TRUE(waits("Liquidate_Exception", "Stage_Account_List"));
    EXPECT_FALSE(waits("Liquidate_Exception", "Account_Set_List"));
    EXPECT_FALSE(waits("Liquidate_Exception", "Get_Dictionary"));
    for (const std::string &name : c.methodNames()) {
        if (name.rfind("Account_Set_", 0) == 0 && c.find(name)->write) {
            EXPECT_TRUE(waits(name.c_str(), "Account_Set_List")) << name;
            EXPECT_TRUE(waits(name.c_str(), "Account_Set_History")) << name;
            EXPECT_FALSE(waits(name.c_str(), "Get_Session_User")) << name;
        }
    }
}

TEST(WrittenTables, UndeclaredTablesMeanAnyAndPositionsOnlyRise) {
    WrittenTables written;
    EXPECT_EQ(written.neededFor({"*"}), 0u);
    written.record({"a"}, 50);
    written.record({"a"}, 40);  // another thread's earlier commit, noted later
    // The highest position among the tables read counts: a has kept 50 and b has none.
    EXPECT_EQ(written.neededFor({"a", "b"}), 50u);
    EXPECT_EQ(written.neededFor({"b"}), 0u);
    EXPECT_EQ(written.neededFor({"*"}), 50u) << "a read of any table";
    EXPECT_EQ(written.neededFor({}), 0u) << "a read of no table";
    written.record({"*"}, 60);
    EXPECT_EQ(written.neededFor({"b"}), 60u) << "a write of any table";
}

}  // namespace
