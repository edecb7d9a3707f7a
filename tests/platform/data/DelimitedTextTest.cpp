/*
 * These tests fix how a delimited line is split into items and how blanks are trimmed, using a
 * table of inputs and expected lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/DelimitedText.h"

namespace {

TEST(DelimitedText, SplitsLikeTheStringList) {
    using namespace std::literals;
    using V = std::vector<std::string>;
    struct Case {
        std::string_view text;
        char delimiter;
        V items;
    };
    // Blanks separate items too. A closing quote ends its item, so "a;b"c gives two, while a quote
    // inside an unquoted item is ordinary text. A final delimiter adds an empty item only when
    // nothing, not even a blank, follows it.
    const Case cases[] = {
        {"a;;b", ';', {"a", "", "b"}},
        {"  a ; b ;", ';', {"a", "b", ""}},
        {"a b", ';', {"a", "b"}},
        {"\"a;b\"c", ';', {"a;b", "c"}},
        {"\"\"", ';', {""}},
        {"", ';', {}},
        {"a, ", ',', {"a"}},  // blanks after the last delimiter: no empty item
        {"\"x\"y", ',', {"x", "y"}},
        {"x\"y", ',', {"x\"y"}},
        {"\"open, to the end", ',', {"open, to the end"}},
        {"a\0b"sv, ',', {"a", "b"}},  // NUL is a control character, never the end of the text
    };
    for (const Case &c : cases) {
        EXPECT_EQ(splitDelimitedText(c.text, c.delimiter), c.items) << c.text;
    }
}

TEST(DelimitedText, TrimsBlanksAndControlCharacters) {
    EXPECT_EQ(trimBlanks(" \t a b \x01"), "a b");
    EXPECT_EQ(trimBlanks("   "), "");
}

}  // namespace
