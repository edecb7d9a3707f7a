#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hostapi/core/BusinessRequest.h"
#include "hostapi/core/XmlEscape.h"
#include "hostapi/keloLib.h"
#include "platform/data/Exceptions.h"

namespace {

TEST(BusinessRequest, ReadsTheCallersFormats) {
    struct Case {
        const char *text;
        std::map<std::string, std::string, std::less<>> attributes;
    } cases[] = {
        {R"(<Param Ywrq="46013" />)", {{"Ywrq", "46013"}}},
        {R"(<Param  Ywrq="46013" />)", {{"Ywrq", "46013"}}},
        {R"(<Param FundID="0" Param="XTCS_ZZJDSXSJ" Default="5" Desc=""/>)",
         {{"FundID", "0"}, {"Param", "XTCS_ZZJDSXSJ"}, {"Default", "5"}, {"Desc", ""}}},
        {R"(<?xml version="1.0"?><Param DictName='用户列表'/>)", {{"DictName", "用户列表"}}},
        {"<Param a=\"x &amp; &lt;y&gt; &#10;\"/>", {{"a", "x & <y> \n"}}},
        {"<Param/>", {}},
    };
    for (const Case &c : cases) {
        BusinessRequest request;
        std::string reason;
        ASSERT_TRUE(readBusinessRequest(c.text, request, &reason)) << c.text << ": " << reason;
        EXPECT_EQ(request.attributes, c.attributes) << c.text;
        EXPECT_EQ(request.text, c.text);
    }
}

TEST(BusinessRequest, RefusesWhatIsNoSingleParamElement) {
    struct Case {
        const char *text;
        const char *reasonPart;
    } cases[] = {
        {"", "不是合法的XML"},
        {"Ywrq=46013", "不是合法的XML"},
        {R"(<Param Ywrq="46013">)", "不是合法的XML"},
        {R"(<Param Ywrq="1" OR 1=1" />)", "不是合法的XML"},
        {R"(<Param Ywrq="1"/><Param Ywrq="2"/>)", "只能有一个"},
        {R"(<Query Ywrq="1"/>)", "根元素"},
        {R"(<Param><Ywrq>1</Ywrq></Param>)", "子元素"},
        {R"(<Param Ywrq="1" Ywrq="2"/>)", "重复"},
    };
    for (const Case &c : cases) {
        BusinessRequest request;
        std::string reason;
        EXPECT_FALSE(readBusinessRequest(c.text, request, &reason)) << c.text;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.text << ": " << reason;
    }
}

TEST(BusinessRequest, EscapedValuesReadBackAsTheyWere) {
    const std::string values[] = {"plain",
                                  "",
                                  "O'Brien \"quoted\"",
                                  "a<b>&c",
                                  "tab\tnl\ncr\r",
                                  "1 OR 1=1",
                                  "长江成长",
                                  std::string("nul\x01"
                                              "ctl")};
    for (const std::string &v : values) {
        BusinessRequest request;
        const std::string text =
            "<Param v=\"" + escapeXmlAttribute(v) + "\" w='" + escapeXmlAttribute(v) + "'/>";
        ASSERT_TRUE(readBusinessRequest(text, request)) << text;
        EXPECT_EQ(*request.find("v"), v);
        EXPECT_EQ(*request.find("w"), v);
    }
}

TEST(Trunc, TruncatesTowardZeroWithinThe32BitRange) {
    EXPECT_EQ(Trunc(46013.0), 46013);
    EXPECT_EQ(Trunc(46013.999), 46013);
    EXPECT_EQ(Trunc(-1.5), -1);
    EXPECT_EQ(Trunc(-0.25), 0);
    EXPECT_EQ(Trunc(2147483647.9), 2147483647);
    EXPECT_EQ(Trunc(-2147483648.9), -2147483647 - 1);
    for (double bad : {2147483648.0, -2147483649.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
        EXPECT_THROW(Trunc(bad), EVariantError) << bad;
}

}  // namespace
