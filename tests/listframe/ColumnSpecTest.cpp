/*
 * Checks the parser that turns a column specification text into optional settings such as width,
 * title, alignment and index. A table of texts with their expected results drives one
 * parameterised test, and two plain tests add boolean values and non-ASCII titles. A setting that
 * is absent or unusable is expected to stay unset rather than get a default, which lets the caller
 * leave the column as it is.
 */
#include <gtest/gtest.h>

#include "listframe/core/ColumnSpec.h"

namespace {

// The name becomes part of the generated test name, so it must be unique in the table and hold
// only letters, digits and underscores, as GoogleTest requires.
struct SpecCase {
    const char *name;
    const char *text;
    int columnCount;
    ColumnSpec expected;
};

// Arguments left out stay unset in the result, which is how a case says that the parser must not
// report that setting.
ColumnSpec spec(std::optional<int> width = {}, std::optional<std::string> title = {},
                std::optional<ColumnAlignment> alignment = {}, std::optional<int> index = {}) {
    ColumnSpec s;
    s.width = width;
    s.title = std::move(title);
    s.alignment = alignment;
    s.index = index;
    return s;
}

ColumnSpec withCheckBoxes(ColumnSpec s, std::optional<bool> on) {
    s.checkBoxes = on;
    return s;
}

class ColumnSpecCases : public ::testing::TestWithParam<SpecCase> {};

// Compares the whole specification, so a setting the parser reports by mistake fails the case as
// well as a missing one.
TEST_P(ColumnSpecCases, ParsesAsTheGridExpects) {
    const SpecCase &c = GetParam();
    EXPECT_EQ(parseColumnSpec(c.text, c.columnCount), c.expected) << c.text;
}

// Commas separate items only when the text has no semicolon: "Title=a,b;Width=60" keeps the title
// "A,B". Outside quotes a blank also ends an item, so "title=abc xyz" gives "ABC" and the rest is
// dropped. A valid index lies between 0 and the column count minus 1; with 3 columns, 3 and -1 are
// ignored. Alignment words are searched for inside the value, left before right before center.
const SpecCase kCases[] = {
    {"CommasWithoutSemicolon", "title=账套,align=left,width=200", 3,
     spec(200, "账套", ColumnAlignment::Left)},
    {"CommaInsideTitleWhenSemicolonPresent", "Title=a,b;Width=60", 3, spec(60, "A,B")},
    {"SemicolonSpecificationsOfTheFrame", "Width=60;Title=修改人", 3, spec(60, "修改人")},
    {"SerialNumberColumn", "Width=30;Title=序号;Index=0", 3, spec(30, "序号", {}, 0)},
    {"LowerCaseTitleComesOutUpper", "title=abc xyz", 1, spec({}, "ABC")},
    {"QuotedItemKeepsBlanks", "\"title=abc xyz\",width=5", 1, spec(5, "ABC XYZ")},
    {"DoubledQuoteInsideQuotedItem", "\"title=a\"\"b\"", 1, spec({}, "A\"B")},
    {"UnclosedQuoteRunsToTheEnd", "\"title=a;b", 1, spec({}, "A;B")},
    {"MixedCaseAlignment", "align=CeNtEr", 1, spec({}, {}, ColumnAlignment::Center)},
    {"LeftWinsOverRight", "alignment=RIGHTLEFT", 1, spec({}, {}, ColumnAlignment::Left)},
    {"RightBeforeCenter", "align=centerright", 1, spec({}, {}, ColumnAlignment::Right)},
    {"UnknownAlignmentIgnored", "align=middle", 1, spec()},
    {"NonNumericWidthIgnored", "width=abc", 1, spec()},
    {"WidthWithTrailingGarbageIgnored", "width=30px", 1, spec()},
    {"LaterWidthWins", "width=10;width=20", 1, spec(20)},
    {"UnusableLaterWidthKeepsEarlier", "width=10;width=x", 1, spec(10)},
    {"WidthOverflowIgnored", "width=99999999999", 1, spec()},
    {"IndexEqualToCountIgnored", "index=3", 3, spec()},
    {"IndexZeroMovesToFront", "index=0", 3, spec({}, {}, {}, 0)},
    {"NegativeIndexIgnored", "index=-1", 3, spec()},
    {"EmptyIndexIgnored", "Width=30;Title=选择;Checkbox=true;Index=", 3,
     withCheckBoxes(spec(30, "选择"), true)},
    {"BareCheckboxItemIgnored", "Width=30;CHECKBOX", 3, spec(30)},
    {"CheckboxOne", "checkbox=1", 1, withCheckBoxes(spec(), true)},
    {"CheckboxsZero", "checkboxs=0", 1, withCheckBoxes(spec(), false)},
    {"CheckboxOtherWordIgnored", "checkbox=yes", 1, spec()},
    {"CheckboxInfinityIsNoNumber", "checkbox=inf", 1, spec()},
    {"KeyWithBlankMatchesNothing", "\"wid th=3\"", 1, spec()},
    {"BlankEndsAnItem", "width = 30", 1, spec()},
    {"ValueTrimmed", "\"title=  a  \"", 1, spec({}, "A")},
    {"EmptyText", "", 1, spec()},
    {"UnknownKeyIgnored", "colour=red;width=7", 1, spec(7)},
    {"ControlCharactersSeparate", "width=7\ttitle=x\x01", 1, spec(7, "X")},
};

INSTANTIATE_TEST_SUITE_P(ColumnSpec, ColumnSpecCases, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Numbers count as booleans by being zero or not: "0.0" is false and "-2" is true.
TEST(ColumnSpec, BooleansOfTheOtherSwitches) {
    const ColumnSpec s = parseColumnSpec("wordwrap=true,autowidth=0.0", 1);
    EXPECT_EQ(s.wordWrap, true);
    EXPECT_EQ(s.autoFitColWidth, false);
    EXPECT_EQ(parseColumnSpec("wordwrap=-2", 1).wordWrap, true);
}

TEST(ColumnSpec, NonAsciiBytesSurviveUpperCasing) {
    // "é" (C3 A9) and a CJK title must come through byte for byte.
    EXPECT_EQ(parseColumnSpec("title=caf\xC3\xA9", 1).title, "CAF\xC3\xA9");
}

}  // namespace
