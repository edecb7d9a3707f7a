#pragma once

#include <QKeyCombination>
#include <QKeySequence>

// Shortcuts as the original class library stores them: a 16-bit integer whose low byte is the
// virtual-key code, plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt. 0 is "none".
// Examples: 45 Ins, 13 Enter, 46 Del, 116 F5, 113 F2, 16454 Ctrl+F.
using TShortCut = int;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// Virtual-key code of a Qt key, 0 when it has none. Letters and digits keep their codes; Enter
// and Return are both 13 (VK_RETURN).
int VirtualKeyOf(int qtKey);
// Qt key of a virtual-key code, 0 when unknown.
int QtKeyOf(int virtualKey);

// Conversions with QKeySequence (only the first key of a sequence counts). A shortcut or key
// without a counterpart converts to an empty sequence or to 0.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
TShortCut KeySequenceToShortCut(const QKeySequence &sequence);
TShortCut ShortCutOf(QKeyCombination combination);
// From a key event's key and modifiers (keypad and group-switch modifiers are ignored).
TShortCut ShortCutOf(int qtKey, Qt::KeyboardModifiers modifiers);

// "Ctrl+F", "F5", "Ins"... for menus.
QString ShortCutToText(TShortCut shortCut);
