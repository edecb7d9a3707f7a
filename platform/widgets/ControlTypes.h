#pragma once

#include <QColor>
#include <QFont>
#include <Qt>

#include "platform/widgets/EnumSet.h"

// Small types shared by the platform's controls, named as the original class library names them.

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// The horizontal Qt alignment flag of `alignment`.
Qt::Alignment AlignmentFlagOf(TAlignment alignment);

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

enum TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

// Keyboard modifiers plus the mouse buttons held, as mouse and key handlers receive them.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});

// The mouse button of a press; Qt's other buttons count as the middle one.
TMouseButton MouseButtonOf(Qt::MouseButton button);

// A font with its colour: Qt keeps the colour in the pen, the original class library in the font.
struct TFont {
    QFont Font;
    QColor Color = Qt::black;

    bool Bold() const { return Font.bold(); }
    void setBold(bool bold) { Font.setBold(bold); }
};
