/*
 * Checks how user-visible messages are built: numbered markers in a pattern are filled with
 * values, and an installed translator can replace the pattern beforehand. The second test provokes
 * a real data set error to see both steps together.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/data/ADODataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/ShownText.h"

namespace {

TEST(ShownText, FormatFillsEachMarkerOnceAndLeavesTheRest) {
    // The filling is a single pass: "50%2" put in for %1 is not scanned again, so its %2 survives.
    const struct {
        const char *pattern;
        std::initializer_list<std::string_view> args;
        const char *text;
    } cases[] = {
        {"数据集 \"%1\" 的记录号 %2 超出范围", {"ds", "7"}, "数据集 \"ds\" 的记录号 7 超出范围"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1 keeps %2", {"50%2", "x"}, "50%2 keeps x"},  // a value's own marker stays
        {"%1 and %3", {"a"}, "a and %3"},                // no value for %3
        {"100% sure, %", {}, "100% sure, %"},
        {"%1%", {"12"}, "12%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatText(c.pattern, c.args), c.text) << c.pattern;
}

TEST(ShownText, ErrorsSpeakTheInstalledTranslation) {
    TMemDataSet dataSet;
    dataSet.setName("dsList");
    // Calls First() anew each time, so the message reflects the translator installed at that
    // moment.
    const auto message = [&] {
        try {
            dataSet.First();
        } catch (const EDatabaseError &error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(), "数据集 \"dsList\" 未打开");
    // The source arrives with %1 still in it; the name is filled in after translation.
    setTextTranslator([](const char *context, const char *source) {
        return std::strcmp(source, "数据集 \"%1\" 未打开") == 0
                   ? std::string(context) + ": dataset \"%1\" is not open"
                   : std::string(source);
    });
    EXPECT_EQ(message(), "DataSet: dataset \"dsList\" is not open");
    // Clearing the translator brings the source text back and keeps it from leaking into later
    // tests.
    setTextTranslator(nullptr);
    EXPECT_EQ(message(), "数据集 \"dsList\" 未打开");
}

}  // namespace
