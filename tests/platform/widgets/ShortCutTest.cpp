/*
 * Checks the conversions between stored shortcut numbers, key sequences, display texts and key
 * events. A stored value is a key code with modifier flags in the higher bits: 16454 is 16384 for
 * Ctrl plus 70 for F. Input that names no key must give an empty result or scNone.
 */
#include <gtest/gtest.h>

#include "platform/widgets/ShortCut.h"

namespace {

TEST(ShortCut, StoredValuesConvertBothWays) {
    struct Case {
        TShortCut stored;
        QKeySequence sequence;
        const char *text;
    };
    const Case cases[] = {
        {45, QKeySequence(Qt::Key_Insert), "Ins"},
        {13, QKeySequence(Qt::Key_Return), "Enter"},
        {46, QKeySequence(Qt::Key_Delete), "Del"},
        {116, QKeySequence(Qt::Key_F5), "F5"},
        {113, QKeySequence(Qt::Key_F2), "F2"},
        {16454, QKeySequence(Qt::CTRL | Qt::Key_F), "Ctrl+F"},
        {scShift | scCtrl | 'S', QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S), "Shift+Ctrl+S"},
        {scAlt | 'X', QKeySequence(Qt::ALT | Qt::Key_X), "Alt+X"},
        {scCtrl | 38, QKeySequence(Qt::CTRL | Qt::Key_Up), "Ctrl+Up"},
        {'7', QKeySequence(Qt::Key_7), "7"},
        {123, QKeySequence(Qt::Key_F12), "F12"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShortCutToKeySequence(c.stored), c.sequence) << c.stored;
        // The way back must give the very same number, so stored values survive a round trip.
        EXPECT_EQ(KeySequenceToShortCut(c.sequence), c.stored) << c.text;
        EXPECT_EQ(ShortCutToText(c.stored), QString::fromLatin1(c.text));
    }
}

TEST(ShortCut, KeyEventsMapToStoredValues) {
    // The keypad modifier adds no flag, so both Enter keys give the same value.
    EXPECT_EQ(ShortCutOf(Qt::Key_Enter, Qt::KeypadModifier), 13);  // the keypad's Enter too
    EXPECT_EQ(ShortCutOf(Qt::Key_F, Qt::ControlModifier), 16454);
    // Qt reports Shift+Tab as a key of its own, Backtab; it is stored as Tab (9) with the Shift
    // flag.
    EXPECT_EQ(ShortCutOf(Qt::Key_Backtab, Qt::ShiftModifier), scShift | 9);
    EXPECT_EQ(ShortCutOf(Qt::Key_Shift, Qt::ShiftModifier), scNone);  // a modifier alone
    EXPECT_EQ(ShortCutOf(Qt::Key_unknown, {}), scNone);
}

TEST(ShortCut, ValuesWithoutAKeyConvertToNothing) {
    EXPECT_TRUE(ShortCutToKeySequence(scNone).isEmpty());
    EXPECT_TRUE(ShortCutToKeySequence(scCtrl).isEmpty());        // modifier, no key
    EXPECT_TRUE(ShortCutToKeySequence(0x1000 | 'A').isEmpty());  // an unknown flag bit
    EXPECT_TRUE(ShortCutToKeySequence(0xFF).isEmpty());
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), scNone);
    EXPECT_EQ(ShortCutToText(scNone), QString());
}

}  // namespace
