/*
 * Checks how a request's text becomes attributes and how values are escaped to go into such a
 * text. A request is a single Param element; a quick path reads the common form and leaves the
 * rest to an XML parser, and both must give the same answer. Values that XML cannot carry are
 * refused when written and when read, so no value arrives shortened. The last test covers Trunc,
 * which turns a double into a 32-bit integer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hostapi/core/BusinessRequest.h"
#include "hostapi/core/BusinessRequestPaths.h"
#include "hostapi/core/XmlEscape.h"
#include "hostapi/keloLib.h"
#include "platform/data/Exceptions.h"

namespace {

// The formats include doubled blanks, single quotes, an XML declaration, empty values and no
// attributes at all.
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
        // The expected side is a map, so the order in which the attributes were written does not
        // matter.
        EXPECT_EQ(request.attributes, c.attributes) << c.text;
        // The request keeps the text as it was given, extra blanks and declaration included, not
        // one rebuilt from the attributes.
        EXPECT_EQ(request.text, c.text);
    }
}

// Each case breaks one rule: well-formed XML, one root element, the root's name, no child
// elements, no repeated attribute. Only a part of the reason is compared, so its wording may grow
// around that part.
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

// The values include both kinds of quotes, markup, and characters at the edges of the UTF-8
// lengths and of the surrogate gap (U+D7FF and U+E000). Tab, newline and carriage return have to
// be written as references, since a reader turns them into blanks when they stand raw in an
// attribute.
TEST(BusinessRequest, EscapedValuesReadBackAsTheyWere) {
    const std::string values[] = {"plain",
                                  "",
                                  "O'Brien \"quoted\"",
                                  "a<b>&c",
                                  "tab\tnl\ncr\r",
                                  "1 OR 1=1",
                                  "长江成长",
                                  "\x7f\u00a0\U0001F600\uFFFD",
                                  "\u0800\u1000\uCFFF\uD7FF\uE000\uFFFD"};
    for (const std::string &v : values) {
        BusinessRequest request;
        // The same escaped text goes between double and single quotes, so the escaping has to
        // cover both.
        const std::string text =
            "<Param v=\"" + escapeXmlAttribute(v) + "\" w='" + escapeXmlAttribute(v) + "'/>";
        ASSERT_TRUE(readBusinessRequest(text, request)) << text;
        EXPECT_EQ(*request.find("v"), v);
        std::string checked;
        // The variant that reports by its result instead of throwing must accept the same values
        // and write the same text.
        EXPECT_TRUE(appendXmlAttributeEscapedIfXml(checked, v)) << v;
        EXPECT_EQ(checked, escapeXmlAttribute(v));
        EXPECT_EQ(*request.find("w"), v);
    }
}

// The reader resolved "&#0;" to a NUL where the value then ended: a request to clear the exception
// "交收数据不完整\0 AND SOMETHING ELSE" cleared "交收数据不完整". What XML 1.0 cannot carry is
// refused on both sides, never cut.
TEST(BusinessRequest, ValuesXmlCannotCarryAreRefusedNotCut) {
    using namespace std::string_literals;
    // Besides control characters and the two noncharacters, these are broken UTF-8: a lone Latin-1
    // byte, an encoded surrogate (ED A0 80), an overlong form (C0 AF), a code point past U+10FFFF
    // (F4 90 80 80) and a sequence cut after two of its three bytes. The s suffix keeps the text
    // behind the embedded NUL, which a plain literal would lose on conversion.
    for (const std::string &v :
         {"交收数据不完整\0 AND SOMETHING ELSE"s, "\x01"s, "a\x1f"s, "\uFFFE"s, "\uFFFF"s,
          "caf\xE9"s, "\xED\xA0\x80"s, "\xC0\xAF"s, "\xF4\x90\x80\x80"s, "\xE4\xBA"s}) {
        EXPECT_THROW(escapeXmlAttribute(v), Exception) << v;
        std::string out;
        EXPECT_FALSE(appendXmlAttributeEscapedIfXml(out, v)) << v;
    }

    // The text is a std::string because two cases hold a real NUL, where a char pointer's text
    // would end. The numeric references sit at limits: 1114112 is 0x110000, one past the last
    // Unicode code point, and xD800 is the first surrogate.
    struct Case {
        std::string text;
        const char *reasonPart;
    } refused[] = {
        {R"(<Param ErrText="交收数据不完整&#0; AND SOMETHING ELSE"/>)", "XML 无法表示的字符"},
        {R"(<Param a="x&#x0;y"/>)", "XML 无法表示的字符"},
        {R"(<Param a="x&#4294967296;y"/>)", "XML 无法表示的字符"},  // wraps to 0 in 32 bits
        {R"(<Param a="&#1;"/>)", "XML 无法表示的字符"},
        {R"(<Param a="&#xFFFE;"/>)", "XML 无法表示的字符"},
        {R"(<Param a="&#xD800;"/>)", "XML 无法表示的字符"},
        {R"(<Param a="&#1114112;"/>)", "XML 无法表示的字符"},
        {R"(<Param a="&#;"/>)", "XML 无法表示的字符"},
        {R"(<Param a="&#x;"/>)", "XML 无法表示的字符"},
        {"<Param a=\"x\x01y\"/>", "XML 无法表示的字符"},
        {"<Param a=\"caf\xE9\"/>", "XML 无法表示的字符"},
        {"<Param a=\"x\0y\"/>"s, "NUL"},
        {"<Param a=\"x\"/>\0<Param b=\"y\"/>"s, "NUL"},
        {R"(<Param a="&nbsp;"/>)", "实体引用"},
        {R"(<Param a="a & b"/>)", "实体引用"},
        {R"(<Param a="&amp"/>)", "实体引用"},
    };
    for (const Case &c : refused) {
        BusinessRequest request;
        std::string reason;
        EXPECT_FALSE(readBusinessRequest(c.text, request, &reason)) << c.text;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.text << ": " << reason;
    }

    // References to characters XML carries still resolve, raw white space still normalises.
    BusinessRequest request;
    // The referenced tab and carriage return stay as they are, while the raw tab and newline next
    // to them each become a blank, hence "\t\r b c" at the end.
    ASSERT_TRUE(readBusinessRequest("<Param a=\"&#65;&#x42;&#x1F600;&#9;&#xD;\tb\nc\"/>", request));
    EXPECT_EQ(*request.find("a"), "AB\U0001F600\t\r b c");
}

// The callers' own form is read without a parse tree; whatever that path answers, the parser
// answers the same (reason and attributes included); the rest it leaves to the parser.
TEST(BusinessRequest, ThePlainPathAnswersAsTheParser) {
    using businessrequest::Plain;
    // The expected answer of the quick path: Read and Refused are final and must match the
    // parser's, Other passes the text on without an answer.
    struct Case {
        std::string text;
        Plain plain;
    } cases[] = {
        {R"(<Param Ywrq="46013"/>)", Plain::Read},
        {R"(<Param Ywrq="46013" />)", Plain::Read},
        {"<Param/>", Plain::Read},
        {"<Param />\n", Plain::Read},
        {R"(<Param FundID="0" Param='XTCS_ZZJDSXSJ' Default="5" Desc=""/>)", Plain::Read},
        {R"(<Param DictName="用户列表" a.b-c_="x&gt;y&#x1F600;" q='"' a2="'>"/>)", Plain::Read},
        {R"(<Param Ywrq="1" Ywrq="2"/>)", Plain::Refused},
        {R"(<Param a="&nbsp;"/>)", Plain::Refused},
        {R"(<Param a="&#0;" a="x"/>)", Plain::Refused},
        {"<Param a=\"caf\xE9\"/>", Plain::Refused},
        {"<Param a=\"x\x01y\"/>", Plain::Refused},
        // White space to normalise, '<', names beyond ASCII, no blank between attributes, other
        // content or trailing text, blanks around '=': the parser's.
        {"<Param a=\"x\ty\"/>", Plain::Other},
        {"<Param a=\"x\r\ny\"/>", Plain::Other},
        {R"(<Param a="<"/>)", Plain::Other},
        {R"(<Param 名="1"/>)", Plain::Other},
        {R"(<Param a="1"b="2"/>)", Plain::Other},
        {R"(<Param a = "1"/>)", Plain::Other},
        {R"(<Param a="1">)", Plain::Other},
        {R"(<Param a="1"></Param>)", Plain::Other},
        {R"(<Param a="1"/><Param/>)", Plain::Other},
        {R"(<Param a="1"/>x)", Plain::Other},
        {R"(<Param a="1)", Plain::Other},
        {R"(<Param a=1/>)", Plain::Other},
        {R"(<ParamX/>)", Plain::Other},
        {R"( <Param/>)", Plain::Other},
        {R"(<?xml version="1.0"?><Param/>)", Plain::Other},
        {"<Param", Plain::Other},
        {"<Param/", Plain::Other},
    };
    for (const Case &c : cases) {
        BusinessRequest plain, parsed;
        std::string plainReason, parsedReason;
        EXPECT_EQ(businessrequest::readPlain(c.text, plain, &plainReason), c.plain) << c.text;
        // The parser also runs for the Other cases, but its result is not compared there, since
        // the quick path gave no answer to compare with.
        const bool read = businessrequest::readParsed(c.text, parsed, &parsedReason);
        if (c.plain == Plain::Other)
            continue;
        EXPECT_EQ(read, c.plain == Plain::Read) << c.text << ": " << parsedReason;
        // This also fixes which fault is named when there are several: for a="&#0;" a="x" both
        // paths must choose the same one of the bad reference and the repeated name.
        EXPECT_EQ(plainReason, parsedReason) << c.text;
        // Holds for refused requests too, so a caller finds the same attributes whichever path
        // refused the text.
        EXPECT_EQ(plain.attributes, parsed.attributes) << c.text;
    }
}

// The fraction is dropped before the range counts: 2147483647.9 gives 2147483647, while
// 2147483648.0 throws. The same holds at the lower end, where -2147483648.9 still fits and
// -2147483649.0 does not.
TEST(Trunc, TruncatesTowardZeroWithinThe32BitRange) {
    EXPECT_EQ(Trunc(46013.0), 46013);
    EXPECT_EQ(Trunc(46013.999), 46013);
    EXPECT_EQ(Trunc(-1.5), -1);
    EXPECT_EQ(Trunc(-0.25), 0);
    EXPECT_EQ(Trunc(2147483647.9), 2147483647);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int before the minus sign
    // is applied.
    EXPECT_EQ(Trunc(-2147483648.9), -2147483647 - 1);
    for (double bad : {2147483648.0, -2147483649.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
        EXPECT_THROW(Trunc(bad), EVariantError) << bad;
}

}  // namespace
