/*
 * Converts between Qt keys with modifiers and a single shortcut number, whose low byte is a
 * virtual-key code and whose higher bits are modifier flags. VirtualKeyOf and QtKeyOf do the key
 * lookup in each direction and return 0 for a key they do not know. The other functions build on
 * them and answer such a key with scNone, an empty sequence or an empty string.
 */
#include "platform/widgets/ShortCut.h"

#include <array>
#include <utility>

namespace {

// Keys whose virtual-key codes differ from their Qt codes.
constexpr std::array<std::pair<int, int>, 24> kNamedKeys{{
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},    {Qt::Key_Pause, 19},    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},      {Qt::Key_Home, 36},     {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},    {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},     {Qt::Key_Menu, 93},     {Qt::Key_Backtab, 9},
    {Qt::Key_CapsLock, 20}, {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
}};

}  // namespace

int VirtualKeyOf(int qtKey) {
    // Letters and digits have the same number in both schemes: Qt::Key_A is 65, as is 'A'.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // Both schemes number the function keys in a row, so F5 becomes 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const auto &[qt, vk] : kNamedKeys) {
        if (qt == qtKey)
            return vk;
    }
    return 0;
}

// Not an exact inverse: the keypad's Enter becomes 13 and comes back as Return.
int QtKeyOf(int virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    if (virtualKey >= 112 && virtualKey <= 135)
        return Qt::Key_F1 + (virtualKey - 112);
    for (const auto &[qt, vk] : kNamedKeys) {
        if (vk == virtualKey)
            return qt;  // the first entry wins: Return for 13, Tab for 9
    }
    return 0;
}

TShortCut ShortCutOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey == Qt::Key_Backtab) {  // Shift+Tab arrives as its own key
        qtKey = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    const int vk = VirtualKeyOf(qtKey);
    // A modifier key pressed alone ends here, as the table has no entry for it.
    if (vk == 0)
        return scNone;
    // Other modifiers leave no trace, so a digit typed on the keypad gives the same number as one
    // from the main row.
    TShortCut result = vk;
    if (modifiers.testFlag(Qt::ShiftModifier))
        result |= scShift;
    if (modifiers.testFlag(Qt::ControlModifier))
        result |= scCtrl;
    if (modifiers.testFlag(Qt::AltModifier))
        result |= scAlt;
    return result;
}

TShortCut ShortCutOf(QKeyCombination combination) {
    return ShortCutOf(combination.key(), combination.keyboardModifiers());
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut) {
    const int key = QtKeyOf(shortCut & 0xFF);
    // Bits outside the key byte and 0xE000 make the whole value invalid: 0x0141 has the key 'A',
    // but its 0x0100 bit gives an empty sequence.
    if (key == 0 || (shortCut & ~0xE0FF) != 0)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

TShortCut KeySequenceToShortCut(const QKeySequence &sequence) {
    if (sequence.isEmpty())
        return scNone;
    // Only the first combination counts: "Ctrl+K, Ctrl+C" becomes Ctrl+K.
    return ShortCutOf(sequence[0]);
}

QString ShortCutToText(TShortCut shortCut) {
    // The original's own names for the keys that Qt names otherwise.
    const int vk = shortCut & 0xFF;
    QString key;
    switch (vk) {
        case 45:
            key = QStringLiteral("Ins");
            break;
        case 46:
            key = QStringLiteral("Del");
            break;
        case 13:
            key = QStringLiteral("Enter");
            break;
        default: {
            const int qtKey = QtKeyOf(vk);
            // An unknown key gives no text at all, even when modifiers are set.
            if (qtKey == 0)
                return {};
            // PortableText keeps the key name the same whatever the user's language.
            key = QKeySequence(qtKey).toString(QKeySequence::PortableText);
        }
    }
    // The order is fixed, so Ctrl+Shift+Delete reads "Shift+Ctrl+Del".
    QString text;
    if (shortCut & scShift)
        text += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + key;
}
