/*
 * Checks how the frame names a record. setLookField normalises its text and splits it into key
 * fields, and GetNodeID reads those fields from the current record of the bound dataset: one key
 * gives the bare value, several give an array, and Null means there is nothing to name. ReadNodeID
 * does the same for a recordset row passed to it.
 */
#include <gtest/gtest.h>

#include "ListFrameFixtures.h"
#include "platform/data/Exceptions.h"

namespace {

TEST(LookFieldProperty, StoresNormalisedTextAndKeyFields) {
    TBaseListFrame frame;
    frame.setLookField("  l_ztbh|l_errCode  ");
    EXPECT_EQ(frame.LookField(), "l_ztbh;l_errCode");
    EXPECT_EQ(frame.KeyFields(), (std::vector<std::string>{"l_ztbh", "l_errCode"}));

    frame.setLookField(";vc_name;");
    EXPECT_EQ(frame.LookField(), "vc_name");
    EXPECT_EQ(frame.KeyFields(), std::vector<std::string>{"vc_name"});

    // Emptying it leaves the key-field list as it was; it is not consulted while empty.
    frame.setLookField(" ");
    EXPECT_EQ(frame.LookField(), "");
    EXPECT_EQ(frame.KeyFields(), std::vector<std::string>{"vc_name"});
}

TEST(NodeId, OneKeyIsThePlainValue) {
    BoundFrame f(accountRows(3));
    f.data->setRecNo(2);
    const Variant id = f.frame.GetNodeID();
    EXPECT_EQ(id.type(), VarType::Integer);
    EXPECT_EQ(id, Variant(2));
}

TEST(NodeId, TwoKeysAreAnArrayInLookFieldOrder) {
    // The name comes first here, so the array cannot follow the order of the columns in the
    // recordset.
    BoundFrame f(accountRows(3), "vc_name,l_ztbh");
    f.data->setRecNo(3);
    const Variant id = f.frame.GetNodeID();
    ASSERT_TRUE(id.isArray());
    ASSERT_EQ(id.size(), 2u);
    EXPECT_EQ(id[0], Variant("账套3"));
    EXPECT_EQ(id[1], Variant(3));
}

TEST(NodeId, NullWithoutARecordToName) {
    struct Case {
        const char *name;
        // Takes away one condition from a bound frame that would otherwise yield an ID.
        std::function<void(BoundFrame &)> arrange;
    };
    const Case cases[] = {
        {"no dataset", [](BoundFrame &f) { f.frame.dsData()->setDataSet(nullptr); }},
        {"closed", [](BoundFrame &f) { f.data->Close(); }},
        {"empty", [](BoundFrame &f) { f.data->setRecordset(accountRows(0)); }},
        {"LookField empty", [](BoundFrame &f) { f.frame.setLookField(""); }},
    };
    for (const Case &c : cases) {
        BoundFrame f(accountRows(2));
        c.arrange(f);
        EXPECT_TRUE(f.frame.GetNodeID().isNull()) << c.name;
    }
}

TEST(NodeId, ReadsTheGivenRecordsetRow) {
    TBaseListFrame frame;
    frame.setLookField("l_ztbh;l_errCode");
    auto rs = accountRows(5);
    // Positions count from 1, so this is the row with key 4. The frame has no dataset of its own
    // here.
    rs->setAbsolutePosition(4);
    const Variant id = frame.ReadNodeID(nullptr, rs.get());
    EXPECT_EQ(id, Variant::array({Variant(4), Variant(1)}));
}

TEST(NodeId, UnknownKeyFieldRaisesTheDatasetError) {
    BoundFrame f(accountRows(2), "l_nope");
    // EXPECT_THROW cannot look at the message, which has to name the missing field.
    try {
        f.frame.GetNodeID();
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(std::string(e.what()).find("l_nope"), std::string::npos) << e.what();
    }
}

}  // namespace
