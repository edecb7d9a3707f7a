/*
 * Converts ADO rowset XML to recordsets and back, and checks both directions against each other.
 * Small helpers build reply texts; most reader tests hand these to readRowsetXml and look at
 * either the recordset or the reason given with a null result. The tree reader serves as the
 * reference: the one-pass reader, also in its in-place form, has to give the same recordset or
 * decline with null. The round-trip tests feed the writer's text to the reader, so a change to how
 * a value is spelled has to be made on both sides. Cells are compared by kind as well as by value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hostapi/core/RowsetReaderPaths.h"
#include "hostapi/core/RowsetXml.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"

namespace {

// The root element is left open here, so a well-formed text built on this has to end with its own
// </xml>. The URIs matter more than the prefixes: the reader resolves names through them.
const char *const kHeader =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"
    " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
    " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>";

// A reply with one column of `type` and the given row attributes text.
std::string oneColumn(const std::string &type, const std::string &rows) {
    // The column is named v, so rows have to write their value as v='...'. Both arguments go in
    // unescaped, which lets a case pass entities, stray elements or broken values exactly as the
    // reader should meet them.
    return std::string(kHeader) +
           "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
           "<s:AttributeType name='v' rs:number='1'><s:datatype dt:type='" +
           type + "'/></s:AttributeType></s:ElementType></s:Schema><rs:data>" + rows +
           "</rs:data></xml>";
}

// The result of encodeOleDate is dereferenced without a check, so the arguments must form a real
// date and time. The value counts days from 1899-12-30: ole(1899, 12, 30) is 0.0 and noon on the
// next day is 1.5.
double ole(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0) {
    return *encodeOleDate({y, m, d, hh, mm, ss, ms});
}

// Same kind and value; NaN equals NaN, and the sign of zero counts.
void expectSameValue(const Variant &a, const Variant &b, const std::string &where) {
    // This has to come first: the unchecked double access below looks at the type of a alone, and
    // is right for b only once both types are known to be equal. A failed ASSERT leaves this
    // helper, not the test that called it.
    ASSERT_EQ(a.type(), b.type()) << where << ": " << a.describe() << " vs " << b.describe();
    // Plain equality is too weak and too strict for doubles: it calls 0.0 and -0.0 equal, and a
    // NaN unequal to itself. Dates are held as doubles too, so they are compared exactly, without
    // a tolerance.
    if (a.type() == VarType::Float || a.type() == VarType::Date) {
        const double x = a.asDoubleUnchecked(), y = b.asDoubleUnchecked();
        // When only y is NaN the other branch catches it, because x == y is then false.
        if (std::isnan(x))
            EXPECT_TRUE(std::isnan(y)) << where;
        else
            EXPECT_TRUE(x == y && std::signbit(x) == std::signbit(y))
                << where << ": " << x << " vs " << y;
    } else {
        EXPECT_TRUE(a == b) << where << ": " << a.describe() << " vs " << b.describe();
    }
}

// Compares the field descriptions first, then the cells one by one through expectSameValue. The
// cells are read by position, so neither cursor has to be moved.
void expectSameRecordset(const Recordset &a, const Recordset &b) {
    // Both counts are asserted rather than expected, because the loops run to the counts of a and
    // use the same positions in b.
    ASSERT_EQ(a.fieldCount(), b.fieldCount());
    for (int i = 0; i < a.fieldCount(); ++i) {
        EXPECT_EQ(a.field(i).name, b.field(i).name);
        EXPECT_EQ(a.field(i).type, b.field(i).type) << a.field(i).name;
        EXPECT_EQ(a.field(i).hidden, b.field(i).hidden) << a.field(i).name;
        EXPECT_EQ(a.field(i).numericScale, b.field(i).numericScale) << a.field(i).name;
        EXPECT_EQ(a.field(i).precision, b.field(i).precision) << a.field(i).name;
    }
    ASSERT_EQ(a.RecordCount(), b.RecordCount());
    // Rows count from 1 and fields from 0, so the last cell of a 2 by 3 recordset is valueAt(2,
    // 2).
    for (std::int64_t r = 1; r <= a.RecordCount(); ++r) {
        for (int i = 0; i < a.fieldCount(); ++i)
            expectSameValue(a.valueAt(r, i), b.valueAt(r, i),
                            "row " + std::to_string(r) + " " + a.field(i).name);
    }
}

TEST(RowsetReader, ReadsTheAdoLayoutWithTypesNullsAndHiddenColumns) {
    // In the text vc_name stands before f_je but carries number 3 against 2, so the field checks
    // can tell number order from document order. The last column is c0 in the rows and takes its
    // recordset name from rs:name, as a name with a blank cannot be an XML attribute name. The
    // second row gives l_ztbh alone, to show what absent attributes become.
    const std::string xml = std::string(kHeader) + R"(
<s:Schema id='RowsetSchema'>
  <s:ElementType name='row' content='eltOnly' rs:updatable='true'>
    <s:AttributeType name='l_ztbh' rs:number='1' rs:nullable='true' rs:maydefer='true'>
      <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>
    </s:AttributeType>
    <s:AttributeType name='vc_name' rs:number='3'>
      <s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='200'/>
    </s:AttributeType>
    <s:AttributeType name='f_je' rs:number='2' rs:hidden='true'>
      <s:datatype dt:type='number' rs:dbtype='numeric' rs:scale='4' rs:precision='18'/>
    </s:AttributeType>
    <s:AttributeType name='d_rq' rs:number='4'><s:datatype dt:type='dateTime'/></s:AttributeType>
    <s:AttributeType name='b_ok' rs:number='5'><s:datatype dt:type='boolean'/></s:AttributeType>
    <s:AttributeType name='n_small' rs:number='6'><s:datatype dt:type='i2'/></s:AttributeType>
    <s:AttributeType name='n_big' rs:number='7'><s:datatype dt:type='i8'/></s:AttributeType>
    <s:AttributeType name='r_rate' rs:number='8'><s:datatype dt:type='r8'/></s:AttributeType>
    <s:AttributeType name='d_day' rs:number='9'><s:datatype dt:type='date'/></s:AttributeType>
    <s:AttributeType name='c0' rs:name='备 注' rs:number='10'/>
    <s:extends type='rs:rowbase'/>
  </s:ElementType>
</s:Schema>
<rs:data>
  <z:row l_ztbh='101' f_je='12.3400' vc_name='长江成长&amp;&lt;混合&gt;' d_rq='2026-12-22T15:30:05'
         b_ok='True' n_small='-32768' n_big='9223372036854775807' r_rate='1.5E-3'
         d_day='1899-12-29' c0='x'/>
  <z:row l_ztbh='102'/>
</rs:data>
</xml>)";
    std::string reason;
    const RecordsetPtr rs = readRowsetXml(xml, &reason);
    // A refused reply gives a null pointer, so the test has to stop here before rs is used; the
    // reason is printed to show what was refused.
    ASSERT_TRUE(rs) << reason;
    ASSERT_EQ(rs->fieldCount(), 10);
    // Columns come in rs:number order, whatever the document order.
    EXPECT_EQ(rs->field(0).name, "l_ztbh");
    EXPECT_EQ(rs->field(1).name, "f_je");
    EXPECT_EQ(rs->field(2).name, "vc_name");
    EXPECT_EQ(rs->field(9).name, "备 注");
    EXPECT_EQ(rs->field(1).type, RsType::Numeric);
    EXPECT_EQ(rs->field(1).numericScale, 4);
    EXPECT_EQ(rs->field(1).precision, 18);
    EXPECT_TRUE(rs->field(1).hidden);
    EXPECT_FALSE(rs->field(0).hidden);
    EXPECT_EQ(rs->field(9).type, RsType::Text);  // no datatype: string

    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->value("l_ztbh"), Variant(101));
    // The trailing zeros of '12.3400' come from the column's scale and must not change the value:
    // the result is exactly the double 12.34.
    expectSameValue(rs->value("f_je"), Variant(12.34), "f_je");
    EXPECT_EQ(rs->value("vc_name").toString(), "长江成长&<混合>");
    expectSameValue(rs->value("d_rq"), Variant::fromDate(ole(2026, 12, 22, 15, 30, 5)), "d_rq");
    EXPECT_EQ(rs->value("b_ok"), Variant(true));
    EXPECT_EQ(rs->value("n_small"), Variant(-32768));
    // This limit would not survive a detour through double, which rounds 9223372036854775807 up to
    // 9223372036854775808; the digits have to be read as an integer.
    EXPECT_EQ(rs->value("n_big"), Variant(std::numeric_limits<std::int64_t>::max()));
    expectSameValue(rs->value("r_rate"), Variant(0.0015), "r_rate");
    // 1899-12-29 is the day before day zero of OLE dates, hence -1.0.
    expectSameValue(rs->value("d_day"), Variant::fromDate(-1.0), "d_day");
    EXPECT_EQ(rs->value("备 注"), Variant("x"));

    rs->MoveNext();
    EXPECT_EQ(rs->value("l_ztbh"), Variant(102));
    // Starts at 1 because the second row does give column 0. A missing attribute has to read as
    // null, which is not the same as an empty text.
    for (int i = 1; i < rs->fieldCount(); ++i)
        EXPECT_TRUE(rs->value(i).isNull()) << rs->field(i).name;

    // Handed over and parsed in place (entities decoded inside the text itself): the same.
    const RecordsetPtr inPlace = readRowsetXml(std::string(xml), &reason);
    ASSERT_TRUE(inPlace) << reason;
    // Comparing the written texts covers fields and rows in one step. That rs now stands on its
    // second row makes no difference, since the writer does not start from the cursor.
    EXPECT_EQ(writeRowsetXml(*inPlace), writeRowsetXml(*rs));
}

TEST(RowsetReader, ResolvesPrefixesThroughTheNamespaceDeclarations) {
    // The schema namespace is the default one here and the other three are bound to t, r and q. A
    // reader that looked for the literal prefixes s, dt, rs and z would find neither the schema
    // nor the rows.
    const std::string xml =
        "<root xmlns='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"
        " xmlns:t='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
        " xmlns:r='urn:schemas-microsoft-com:rowset' xmlns:q='#RowsetSchema'>"
        "<Schema id='RowsetSchema'><ElementType name='row'>"
        "<AttributeType name='n' r:number='1'><datatype t:type='i4'/></AttributeType>"
        "</ElementType></Schema><r:data><q:row n='7'/></r:data></root>";
    std::string reason;
    const RecordsetPtr rs = readRowsetXml(xml, &reason);
    ASSERT_TRUE(rs) << reason;
    EXPECT_EQ(rs->value("n"), Variant(7));
}

TEST(RowsetReader, AnEmptyReplyIsAnEmptyRecordset) {
    // No rows is a valid answer: the schema still yields its column, and the pointer is not null.
    // Null is kept for replies that are refused.
    const RecordsetPtr rs = readRowsetXml(oneColumn("int", ""));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->fieldCount(), 1);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->EOF_());
}

// One text that must be refused. reasonPart only has to occur somewhere in the reason, so the rest
// of a message can be reworded without touching the table.
struct BadReply {
    const char *what;
    std::string xml;
    const char *reasonPart;
};

// Gives depth elements, each inside the one before: nested(2) is <a><a></a></a>.
std::string nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return open + close;
}

// Puts the chain directly after the root's start tag, ahead of the schema. The root is a level of
// its own, so deepNesting(3) has its innermost element on the fourth level.
std::string deepNesting(int depth) {
    return oneColumn("int", "").insert(std::string(kHeader).size(), nested(depth));
}

TEST(RowsetReader, RefusesBadRepliesWithAReason) {
    // The schema is complete and the text well formed, which leaves the absent rs:data as the one
    // thing to complain about.
    const std::string schemaOnly = std::string(kHeader) +
                                   "<s:Schema id='RowsetSchema'><s:ElementType name='row'>"
                                   "<s:AttributeType name='v'/></s:ElementType></s:Schema></xml>";
    // Integer limits are tried one step outside the range, such as 32768 and -32769 for i2, where
    // a reader that narrows without checking would wrap round to a valid number. Several later
    // cases hold two faults at once and fix which one is named: a fault in the shape of the data,
    // such as depth, an unknown element or a child in a row, wins over a bad value that stands
    // before it.
    const BadReply cases[] = {
        {"not XML", "<xml><rs:data>", "不是合法的XML"},
        {"empty text", "", "不是合法的XML"},
        {"a zero byte inside a tag",
         [] {
             std::string xml = oneColumn("int", "<z:row v='1'/>");
             // Overwrites the fifth letter of the first ElementType, which lies in the schema's
             // tag name. The std::string keeps its full length, so a reader that stops at the
             // first zero byte would see a shorter text than one that goes by the size.
             xml[xml.find("ElementType") + 4] = '\0';
             return xml;
         }(),
         "不是合法的XML"},
        {"two roots", oneColumn("int", "") + "<xml/>", "根元素"},
        {"no namespaces", "<xml><s:Schema/><rs:data/></xml>", "命名空间"},
        {"no schema", std::string(kHeader) + "<rs:data/></xml>", "Schema"},
        {"no data", schemaOnly, "rs:data"},
        {"unknown type", oneColumn("uuid", "<z:row v='x'/>"), "类型未知"},
        {"i2 overflow", oneColumn("i2", "<z:row v='32768'/>"), "不符合类型"},
        {"i4 overflow", oneColumn("int", "<z:row v='2147483648'/>"), "不符合类型"},
        {"int text", oneColumn("int", "<z:row v='12a'/>"), "不符合类型"},
        {"int blank", oneColumn("int", "<z:row v=' 12'/>"), "不符合类型"},
        {"int sign alone", oneColumn("int", "<z:row v='-'/>"), "不符合类型"},
        {"i2 underflow", oneColumn("i2", "<z:row v='-32769'/>"), "不符合类型"},
        {"i8 overflow", oneColumn("i8", "<z:row v='9223372036854775808'/>"), "不符合类型"},
        {"float text", oneColumn("r8", "<z:row v='1.5x'/>"), "不符合类型"},
        {"float inf spelled as C", oneColumn("r8", "<z:row v='inf'/>"), "不符合类型"},
        {"number NaN", oneColumn("number", "<z:row v='NaN'/>"), "不符合类型"},
        {"bad month", oneColumn("dateTime", "<z:row v='2026-13-01T00:00:00'/>"), "不符合类型"},
        {"date with zone", oneColumn("dateTime", "<z:row v='2026-12-01T00:00:00Z'/>"),
         "不符合类型"},
        {"29 February 2025", oneColumn("date", "<z:row v='2025-02-29'/>"), "不符合类型"},
        {"boolean yes", oneColumn("boolean", "<z:row v='yes'/>"), "不符合类型"},
        {"undeclared column", oneColumn("int", "<z:row v='1' w='2'/>"), "未声明的列"},
        {"repeated column in row", oneColumn("int", "<z:row v='1' v='2'/>"), "重复"},
        {"unknown element in data", oneColumn("int", "<z:insert v='1'/>"), "未知元素"},
        {"row with children", oneColumn("int", "<z:row v='1'><x/></z:row>"), "子元素"},
        {"nesting too deep", deepNesting(kRowsetMaxDepth + 1), "嵌套"},
        // Which fault is named does not depend on where the reader happens to look first.
        {"nesting too deep in a row, after a bad value",
         oneColumn("int", "<z:row v='x'/><z:row>" + nested(kRowsetMaxDepth) + "</z:row>"), "嵌套"},
        {"nesting too deep in a row, without a schema",
         std::string(kHeader) + "<rs:data><z:row>" + nested(kRowsetMaxDepth) +
             "</z:row></rs:data></xml>",
         "嵌套"},
        {"a misshapen row after a bad value", oneColumn("int", "<z:row v='x'/><z:insert/>"),
         "未知元素"},
        {"a row with children after an undeclared column",
         oneColumn("int", "<z:row w='1'/><z:row v='1'><x/></z:row>"), "子元素"},
        {"duplicate rs:number",
         std::string(kHeader) +
             "<s:Schema id='RowsetSchema'><s:ElementType name='row'>"
             "<s:AttributeType name='a' rs:number='1'/><s:AttributeType name='b' rs:number='1'/>"
             "</s:ElementType></s:Schema><rs:data/></xml>",
         "rs:number"},
        {"duplicate names in any case",
         std::string(kHeader) +
             "<s:Schema id='RowsetSchema'><s:ElementType name='row'>"
             "<s:AttributeType name='a'/><s:AttributeType name='c1' rs:name='A'/>"
             "</s:ElementType></s:Schema><rs:data/></xml>",
         "列名重复"},
        {"hidden flag not a boolean",
         std::string(kHeader) +
             "<s:Schema id='RowsetSchema'><s:ElementType name='row'>"
             "<s:AttributeType name='a' rs:hidden='maybe'/></s:ElementType></s:Schema>"
             "<rs:data/></xml>",
         "rs:hidden"},
    };
    for (const BadReply &c : cases) {
        std::string reason;
        // The pointer and the reason are checked separately, with EXPECT, so one wrong case does
        // not hide the ones after it.
        EXPECT_EQ(readRowsetXml(c.xml, &reason), nullptr) << c.what;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.what << ": " << reason;
        // Parsed in place, the reply gives the same reason.
        std::string inPlaceReason;
        // The copy is a temporary and so goes to the reader as an rvalue, free to be overwritten,
        // while c.xml stays intact.
        EXPECT_EQ(readRowsetXml(std::string(c.xml), &inPlaceReason), nullptr) << c.what;
        EXPECT_EQ(inPlaceReason, reason) << c.what;
    }
    // Nesting up to the cap is fine.
    EXPECT_NE(readRowsetXml(deepNesting(kRowsetMaxDepth - 2)), nullptr);
}

TEST(RowsetReader, AcceptsTheValueSpellingsOfEachType) {
    // The expected Variant fixes the kind as well as the value. A number column gives an integer
    // for '12' but a double for '12.0', and '-0' in an int column is plain 0. Digits past the
    // milliseconds are cut off, not rounded: .1239 gives 123 ms. INF is accepted in capitals,
    // whereas the refusal table has inf in small letters. An empty string attribute is an empty
    // text, not null.
    struct Case {
        const char *type;
        const char *text;
        Variant expected;
    } cases[] = {
        {"int", "+5", Variant(5)},
        {"int", "007", Variant(7)},
        {"int", "-0", Variant(0)},
        {"int", "2147483647", Variant(2147483647)},
        {"i2", "-32768", Variant(-32768)},
        {"i8", "123456789012345678", Variant(123456789012345678LL)},
        {"i8", "1234567890123456789", Variant(1234567890123456789LL)},
        {"i8", "-9223372036854775808", Variant(std::numeric_limits<std::int64_t>::min())},
        {"number", "12", Variant(12)},
        {"number", "12.0", Variant(12.0)},
        {"number", "-1E2", Variant(-100.0)},
        {"float", "INF", Variant(std::numeric_limits<double>::infinity())},
        {"boolean", "0", Variant(false)},
        {"boolean", "true", Variant(true)},
        {"date", "2026-12-22", Variant::fromDate(ole(2026, 12, 22))},
        {"dateTime", "2026-12-22", Variant::fromDate(ole(2026, 12, 22))},
        {"dateTime", "2026-12-22 08:00:00.1239",
         Variant::fromDate(ole(2026, 12, 22, 8, 0, 0, 123))},
        {"string", "", Variant("")},
    };
    for (const Case &c : cases) {
        std::string reason;
        const RecordsetPtr rs =
            readRowsetXml(oneColumn(c.type, std::string("<z:row v='") + c.text + "'/>"), &reason);
        // This ends the whole test at the first spelling that is refused, because the next line
        // reads from rs.
        ASSERT_TRUE(rs) << c.type << " " << c.text << ": " << reason;
        expectSameValue(rs->value(0), c.expected, std::string(c.type) + " " + c.text);
    }
}

// Builds the sample that the round-trip and one-pass tests share. Its rows hold ordinary values,
// lower limits, upper limits, mostly nulls, and values around zero, so a new column needs a
// fitting value in each appendRow call.
RecordsetPtr everyKindOfValue() {
    // The names with blanks and brackets or with a colon cannot be used as they are for row
    // attributes, so they exercise the separate rs:name. f_je is the one column with attributes
    // beyond name and type, which gives the field comparison something other than defaults to
    // check.
    std::vector<RsField> fields = {
        {"l_id", RsType::Integer},
        {"n_small", RsType::SmallInt},
        {"n_big", RsType::BigInt},
        {"r_value", RsType::Double},
        {"f_je", RsType::Numeric, 18, 4, true},
        {"vc_text", RsType::Text},
        {"d_day", RsType::Date},
        {"d_time", RsType::DateTime},
        {"b_flag", RsType::Boolean},
        {"名称 (含空格)", RsType::Text},
        {"a:b", RsType::Integer},
    };
    RecordsetPtr rs = Recordset::create(fields);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    rs->appendRow({1, 0, std::int64_t{0}, 0.1, Variant(12.5), Variant("长江成长混合型证券投资基金"),
                   Variant::fromDate(ole(2026, 12, 22)),
                   Variant::fromDate(ole(2026, 12, 22, 15, 30, 5, 123)), true, Variant("甲"), 5});
    // -0.0 tests that the sign of zero is kept. The text mixes both quotes, markup characters and
    // breaks: a raw tab or line break in an attribute is read back as a blank, so these have to be
    // written as references. -1.25 in the date column carries a time of day, 06:00 on 1899-12-29,
    // which must not be dropped.
    rs->appendRow({std::numeric_limits<std::int32_t>::min(), -32768,
                   std::numeric_limits<std::int64_t>::min(), -0.0, Variant(std::int64_t{12}),
                   Variant("quote ' \" & < > tab\tnew\nline\r\x01 end"), Variant::fromDate(-1.25),
                   Variant::fromDate(ole(100, 1, 1)), false, Variant(""), -1});
    // 1e20 needs more digits than the 18 that f_je declares, and still has to come back unchanged.
    // The timestamp is the last millisecond of the year 9999.
    rs->appendRow({std::numeric_limits<std::int32_t>::max(), 32767,
                   std::numeric_limits<std::int64_t>::max(), 1e300, Variant(1e20),
                   Variant(std::string(300, 'x')), Variant::fromDate(ole(9999, 12, 31)),
                   Variant::fromDate(ole(9999, 12, 31, 23, 59, 59, 999)), true, Variant::null(),
                   Variant::null()});
    // NaN is a value and has to stay distinct from the nulls around it. 0.30000000000000004 is the
    // double next above 0.3 and needs all 17 significant digits to be read back as itself.
    rs->appendRow({Variant::null(), Variant::null(), Variant::null(), nan,
                   Variant(0.30000000000000004), Variant::null(), Variant::null(), Variant::null(),
                   Variant::null(), Variant::null(), Variant::null()});
    // 4.9406564584124654e-324 is the smallest positive double, which a careless conversion would
    // turn into zero. The dates lie on both sides of day zero: 1899-12-30 is 0.0, and 06:00 on the
    // day before is -1.25, because the time is added to the size of the number and not to its
    // value.
    rs->appendRow({7, 7, std::int64_t{7}, 4.9406564584124654e-324, Variant(-0.0001),
                   Variant("𝄞 emoji"), Variant::fromDate(ole(1899, 12, 30)),
                   Variant::fromDate(ole(1899, 12, 29, 6)), true, Variant("x"), 0});
    return rs;
}

TEST(RowsetRoundTrip, WriterAndReaderKeepEveryTypeValueAndAttribute) {
    const RecordsetPtr original = everyKindOfValue();
    const std::string xml = writeRowsetXml(*original);
    std::string reason;
    const RecordsetPtr back = readRowsetXml(xml, &reason);
    ASSERT_TRUE(back) << reason << "\n" << xml;
    // Comparing texts alone would not be enough: something the writer left out would be absent
    // from both texts, and they would still agree.
    expectSameRecordset(*original, *back);
    // And the text is stable from then on.
    EXPECT_EQ(writeRowsetXml(*back), xml);
}

TEST(RowsetRoundTrip, WritesTheRowsOfTheCurrentFilterWithoutMovingTheCursor) {
    const RecordsetPtr rs = Recordset::create({{"n", RsType::Integer}});
    for (int i = 1; i <= 5; ++i)
        rs->appendRow({i});
    // Leaves the rows 3, 4 and 5, and positions count within these.
    rs->setFilter("n>2");
    // Moves off the first row, so that a writer that walked the cursor and left it elsewhere, or
    // began writing at the cursor, would show up below.
    rs->MoveLast();
    const RecordsetPtr back = readRowsetXml(writeRowsetXml(*rs));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->RecordCount(), 3);
    EXPECT_EQ(back->value(0), Variant(3));
    // Position 3 is the last of the three filtered rows, the place MoveLast went to.
    EXPECT_EQ(rs->AbsolutePosition(), 3);
}

// The one-pass reader takes the forms writers produce and reads them as the tree reader does;
// whatever else it declines, and the tree reader answers.
TEST(RowsetReader, OnePassReaderReadsAsTheTreeReaderOrDeclines) {
    // Stops after the schema with the root still open, so that reply can place other elements
    // between the schema and the data.
    const std::string twoColumns =
        std::string(kHeader) +
        "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
        "<s:AttributeType name='n' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>"
        "<s:AttributeType name='t' rs:number='2'><s:datatype dt:type='string'/>"
        "</s:AttributeType></s:ElementType></s:Schema>";
    const auto reply = [&](const std::string &rows, const std::string &beside = "") {
        return twoColumns + beside + "<rs:data>" + rows + "</rs:data></xml>";
    };
    // taken tells whether the one-pass reader answers by itself, not whether the reply is good. A
    // comment between rows is merely left to the tree reader, while n='x' is refused by that one
    // as well. Small differences decide: &#x6587; is taken, but the case with a capital X in
    // &#X41; is declined.
    struct Case {
        const char *what;
        std::string xml;
        bool taken;
    } cases[] = {
        {"the writer's own form", writeRowsetXml(*everyKindOfValue()), true},
        {"raw breaks and tabs read as blanks", reply("<z:row t='a\r\nb\tc\rd\ne'/>"), true},
        {"double quotes, the other quote inside", reply("<z:row n=\"1\" t=\"it's\"/>"), true},
        {"character references",
         reply("<z:row t='&#20013;&#x6587;&#X41;&#x1D11E;&#9;&#13;&#10;&lt;&amp;'/>"), false},
        {"character references the writer writes",
         reply("<z:row t='&#20013;&#x6587;&#x1D11E;&#9;&#13;&#10;&lt;&amp;&quot;&apos;&gt;'/>"),
         true},
        {"attributes out of order, blanks around =", reply("<z:row t = 'x'  n='2' />"), true},
        {"a row with an end tag", reply("<z:row n='1'> \n </z:row><z:row/>"), true},
        {"other elements beside", reply("<z:row n='1'/>", "<x:other a='1'><y/></x:other>"), true},
        {"a comment between rows", reply("<z:row n='1'/><!-- c --><z:row n='2'/>"), false},
        {"an unknown entity, kept as text", reply("<z:row t='&nbsp;'/>"), false},
        {"a zero reference, which cuts the text", reply("<z:row t='a&#0;b'/>"), false},
        {"an empty reference", reply("<z:row t='a&#;b'/>"), false},
        {"text in a row", reply("<z:row n='1'>x</z:row>"), false},
        {"the data before the schema",
         std::string(kHeader) +
             "<rs:data><z:row v='1'/></rs:data><s:Schema id='RowsetSchema'>"
             "<s:ElementType name='row'><s:AttributeType name='v'/></s:ElementType></s:Schema>"
             "</xml>",
         false},
        {"a declaration first", "<?xml version='1.0'?>" + reply("<z:row n='1'/>"), false},
        {"a bad value", reply("<z:row n='x'/>"), false},
        {"an integer past its column's range", reply("<z:row n='2147483648'/>"), false},
        {"nineteen digits, past any integer's", reply("<z:row n='9999999999999999999'/>"), false},
        {"a column named by no XML name, matched by its bytes",
         std::string(kHeader) + "<s:Schema id='RowsetSchema'><s:ElementType name='row'>"
                                "<s:AttributeType name='a b'/></s:ElementType></s:Schema>"
                                "<rs:data><z:row a b='1'/></rs:data></xml>",
         false},
    };
    for (const Case &c : cases) {
        std::string reason;
        // Runs first because its recordset and its reason are what the other two readers are
        // measured by.
        const RecordsetPtr tree = readRowsetXmlTree(c.xml, &reason);
        // There is no reason text here: null means only that this reader declines, which says
        // nothing about whether the reply is valid.
        const RecordsetPtr onePass = readRowsetXmlOnePass(c.xml);
        EXPECT_EQ(onePass != nullptr, c.taken) << c.what;
        if (onePass) {
            // Taking a reply that the tree reader refuses is a failure too, not just reading it
            // differently.
            ASSERT_TRUE(tree) << c.what << ": " << reason;
            expectSameRecordset(*tree, *onePass);
        }
        // Either way the reader gives the tree reader's answer.
        std::string answer;
        const RecordsetPtr rs = readRowsetXml(c.xml, &answer);
        EXPECT_EQ(rs != nullptr, tree != nullptr) << c.what;
        // For a refused reply this shows that the reason comes through unchanged from the tree
        // reader, even when the one-pass reader was tried before it.
        EXPECT_EQ(answer, reason) << c.what;
    }
}

// Read in place, the pages of rows as the writer writes them go while the recordset grows; when
// the reader declines after that, the text is written back as it was, for the tree reader.
TEST(RowsetReader, InPlaceReaderWritesBackWhatItReleasedWhenItDeclines) {
    // The rows differ in length: n runs from -1000 to 1999, t has 0 to 49 letters, and m is null
    // in each third row. Row ends therefore fall at changing offsets within the memory pages, and
    // the text spans many pages.
    RowsetXmlWriter writer({{"n", RsType::Integer}, {"t", RsType::Text}, {"m", RsType::Text}});
    for (int i = 0; i < 3'000; ++i) {
        const Variant row[] = {Variant(i - 1'000), Variant(std::string(i % 50, 'x')),
                               i % 3 ? Variant("长江 & <成长> \"'\t\x01") : Variant::null()};
        writer.addRow(row, 3);
    }
    const std::string written = writer.finish();
    // Works on a fresh copy each time, so offsets found in written stay valid for each case.
    const auto at = [&](std::size_t offset, const std::string &text) {
        return std::string(written).insert(offset, text);
    };
    const std::size_t dataEnd = written.rfind("</rs:data>");
    // The first row that starts in the second half of the text, by which point many rows have
    // already been read and their pages can have been given back.
    const std::size_t middle = written.find("<z:row", written.size() / 2);
    // Where a case has two insertions, the one at dataEnd is made first. middle lies before it and
    // is not shifted by that; in the opposite order dataEnd would point too early by the length of
    // the inserted row.
    struct Case {
        const char *what;
        std::string xml;
        bool taken;
    } cases[] = {
        {"as written", written, true},
        {"a comment before the data's end", at(dataEnd, "<!-- c -->"), false},
        {"an element after the data", at(written.rfind("</xml>"), "<x><!-- c --></x>"), false},
        {"text after the root", written + "x", false},
        {"a row in double quotes midway, then a bad value",
         at(dataEnd, "<z:row n='x'/>").insert(middle, "<z:row n=\"1\"/>\n\t"), false},
        {"a blank before a row's end midway, then a comment",
         at(dataEnd, "<!-- c -->").insert(middle, "<z:row n='1' />\n\t"), false},
    };
    for (const Case &c : cases) {
        std::string treeReason;
        const RecordsetPtr tree = readRowsetXmlTree(c.xml, &treeReason);
        // The reader overwrites this copy; c.xml stays as the text to compare with.
        std::string buffer = c.xml;
        const RecordsetPtr inPlace = readRowsetXmlOnePassInPlace(buffer, 1);  // every page
        EXPECT_EQ(inPlace != nullptr, c.taken) << c.what;
        if (inPlace) {
            ASSERT_TRUE(tree) << c.what << ": " << treeReason;
            expectSameRecordset(*tree, *inPlace);
            // Pages handed back read as zeros.
            EXPECT_NE(buffer.find(std::string(8192, '\0')), std::string::npos) << c.what;
            // A text that was taken is used up, so the comparison with the original below applies
            // to declined ones only.
            continue;
        }
        // The whole buffer has to match byte for byte, because the tree reader parses this same
        // memory next. Comparing inside EXPECT_TRUE keeps a failure from printing the entire text.
        EXPECT_TRUE(buffer == c.xml) << c.what;
        std::string reason;
        EXPECT_EQ(readRowsetXml(std::string(c.xml), &reason) != nullptr, tree != nullptr) << c.what;
        EXPECT_EQ(reason, treeReason) << c.what;
    }
}

// The exact texts of dates and timestamps: a date column drops a midnight time, a timestamp
// keeps it; milliseconds only where there are some; four-digit years at both ends of the range.
TEST(RowsetWriter, WritesDatesAndTimestampsInTheirFixedForm) {
    // Each date is written to both column types, which differ only at midnight. Five milliseconds
    // become .005, padded to three digits. -1.25 is day -1 plus a quarter of a day forward,
    // 1899-12-29T06:00:00, and not a quarter of a day back from it.
    struct Case {
        double date;
        const char *asDate;
        const char *asDateTime;
    } cases[] = {
        {ole(2026, 12, 26), "2026-12-26", "2026-12-26T00:00:00"},
        {ole(2026, 12, 26, 9, 5, 7), "2026-12-26T09:05:07", "2026-12-26T09:05:07"},
        {ole(2024, 2, 29, 23, 59, 59, 5), "2024-02-29T23:59:59.005", "2024-02-29T23:59:59.005"},
        {ole(1, 1, 1), "0001-01-01", "0001-01-01T00:00:00"},
        {ole(9999, 12, 31, 23, 59, 59, 999), "9999-12-31T23:59:59.999", "9999-12-31T23:59:59.999"},
        {-1.25, "1899-12-29T06:00:00", "1899-12-29T06:00:00"},
    };
    for (const Case &c : cases) {
        RowsetXmlWriter writer({{"d", RsType::Date}, {"t", RsType::DateTime}});
        const Variant values[] = {Variant::fromDate(c.date), Variant::fromDate(c.date)};
        writer.addRow(values, 2);
        const std::string xml = writer.finish();
        // Searches for the complete row element, so anything extra before, between or after the
        // two attributes fails as well.
        EXPECT_NE(xml.find(std::string("<z:row d='") + c.asDate + "' t='" + c.asDateTime + "'/>"),
                  std::string::npos)
            << xml;
    }
}

TEST(RowsetWriter, RefusesValuesThatDoNotFitTheirColumn) {
    // Values are not converted to suit a column: the text 12 is no Integer, the number 1 is no
    // Boolean, and 1.5 is not cut to a BigInt. Others have the right kind but not the range, such
    // as 40000 against the SmallInt limit of 32767, or 1e9 days, which lies far beyond the year
    // 9999.
    struct Case {
        RsType type;
        Variant value;
    } cases[] = {
        {RsType::Integer, Variant("12")},
        {RsType::Integer, Variant(std::int64_t{1} << 40)},
        {RsType::SmallInt, Variant(40000)},
        {RsType::BigInt, Variant(1.5)},
        {RsType::Numeric, Variant(std::numeric_limits<double>::infinity())},
        {RsType::Text, Variant(3)},
        {RsType::Boolean, Variant(1)},
        {RsType::DateTime, Variant(1e9)},
        {RsType::Date, Variant("2026-12-22")},
    };
    for (const Case &c : cases) {
        // A new writer for each case, because finish is called on it below.
        RowsetXmlWriter writer({{"col", c.type}});
        EXPECT_THROW(writer.addRow(&c.value, 1), EDatabaseError) << c.value.describe();
        // A refused row leaves nothing behind.
        const RecordsetPtr rs = readRowsetXml(writer.finish());
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->RecordCount(), 0);
    }
    // Names that differ only in case are refused at construction, before a row is written; the
    // reader turns down such a schema as well.
    EXPECT_THROW(RowsetXmlWriter({{"a", RsType::Text}, {"A", RsType::Text}}), EDatabaseError);
}

}  // namespace
