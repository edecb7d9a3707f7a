/*
 * Checks how assignLookField turns raw look-field text into names joined by semicolons, together
 * with the list of those names. A table drives one parameterised test, and a plain test covers the
 * empty optional returned when the text is the one already stored.
 */
#include <gtest/gtest.h>

#include "listframe/core/LookField.h"

namespace {

using Names = std::vector<std::string>;

struct LookCase {
    const char *name;
    const char *current;
    const char *value;
    const char *text;
    // Stays nullopt where the normalised text is empty, which keeps "no new list" apart from a
    // list holding empty names: ";;a;;" loses one separator at each end, and ";a;" then splits
    // into "", "a" and "".
    std::optional<Names> keyFields;
};

class LookFieldCases : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookFieldCases, Normalises) {
    const LookCase &c = GetParam();
    const auto result = assignLookField(c.current, c.value);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, c.text);
    EXPECT_EQ(result->keyFields, c.keyFields);
}

const LookCase kCases[] = {
    {"Semicolons", "", "l_ztbh;l_errCode;vc_error", "l_ztbh;l_errCode;vc_error",
     Names{"l_ztbh", "l_errCode", "vc_error"}},
    {"Commas", "", "l_ztbh,l_errCode,vc_error", "l_ztbh;l_errCode;vc_error",
     Names{"l_ztbh", "l_errCode", "vc_error"}},
    {"MixedBarsAndCommas", "", "l_ztbh|l_errCode,vc_error", "l_ztbh;l_errCode;vc_error",
     Names{"l_ztbh", "l_errCode", "vc_error"}},
    {"BarWithBlanksAround", "", "  a|b  ", "a;b", Names{"a", "b"}},
    {"SeparatorsAroundOneName", "", ";l_ztbh;", "l_ztbh", Names{"l_ztbh"}},
    {"OnlyOneSeparatorDroppedAtEachEnd", "", ";;a;;", ";a;", Names{"", "a", ""}},
    {"OneName", "", "l_ztbh", "l_ztbh", Names{"l_ztbh"}},
    {"BlanksOnlyEmpties", "a", "   ", "", std::nullopt},
    {"SeparatorOnlyEmpties", "a", ";", "", std::nullopt},
    {"BlankInsideSeparatesNames", "", "a b", "a b", Names{"a", "b"}},
};

INSTANTIATE_TEST_SUITE_P(LookField, LookFieldCases, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LookField, SameTextChangesNothing) {
    EXPECT_FALSE(assignLookField("a;b", "a;b").has_value());
    // Compared before normalising: the raw form of the stored text is a new assignment.
    EXPECT_TRUE(assignLookField("a;b", "a|b").has_value());
    // The comparison is also case-sensitive, so A;B replaces a;b.
    EXPECT_TRUE(assignLookField("a;b", "A;B").has_value());
}

}  // namespace
