/*
 * Tests the currency format, the parser that reads it back, and the edit field that uses
 * separators while the user types. The first two are plain functions checked from tables; the
 * field needs a shown, active window, since it reacts to real key and focus events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/widgets/CurrencyEdit.h"

namespace {

TEST(CurrencyEdit, FormatsInTheDisplayFormat) {
    // Rounding comes before grouping and the sign: 999.999 gains a separator as 1,000.00, and
    // -0.004 becomes 0.00 without a minus.
    const std::pair<double, const char *> cases[] = {{0, "0.00"},
                                                     {1234.5, "1,234.50"},
                                                     {-1234.5, "-1,234.50"},
                                                     {999.999, "1,000.00"},
                                                     {-0.004, "0.00"},
                                                     {1e6, "1,000,000.00"},
                                                     {0.25, "0.25"},
                                                     {123456789.1, "123,456,789.10"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FormatCurrency(value), QString::fromLatin1(text)) << value;
}

TEST(CurrencyEdit, ReadsWhatItShowsAndWhatIsTyped) {
    const std::pair<const char *, double> good[] = {
        {"1,234.50", 1234.5}, {"1234.5", 1234.5}, {"-0.25", -0.25}, {".5", 0.5}, {"7.", 7}};
    for (const auto &[text, expected] : good) {
        double value = 0;
        EXPECT_TRUE(ParseCurrency(text, value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    // Separators may be left out, but those present must split off groups of three digits, so
    // "12,34" and "1,2345" fail.
    for (const char *bad : {"", "-", "12,34", "1,2345", "abc", "1.2.3"}) {
        double value = 0;
        EXPECT_FALSE(ParseCurrency(bad, value)) << bad;
    }
}

TEST(CurrencyEdit, RegroupsWhileTypingAndFillsTheDecimalsAfterwards) {
    QWidget window;
    TCurrencyEdit edit(&window);
    // A second field gives the focus somewhere to go; leaving the edit is what turns "12.5" into
    // "12.50".
    QLineEdit other(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    edit.setFocus();
    edit.clear();
    QTest::keyClicks(&edit, "1234567");
    EXPECT_EQ(edit.text(), "1,234,567");
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
    QTest::keyClicks(&edit, ".5x9");
    EXPECT_EQ(edit.text(), "1,234,567.59");  // letters refused, two decimals at most
    QTest::keyClick(&edit, Qt::Key_Home);
    // Deleting the leading 1 leaves a separator in front, which the regrouping removes.
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "234,567.59");
    EXPECT_DOUBLE_EQ(edit.Value(), 234567.59);

    edit.setText("12");
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClicks(&edit, ".5");
    other.setFocus();
    EXPECT_EQ(edit.text(), "12.50");
    EXPECT_EQ(edit.maxLength(), 21);
    edit.setValue(-42);
    EXPECT_EQ(edit.DisplayText(), "-42.00");
}

}  // namespace
