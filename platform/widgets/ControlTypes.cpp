/*
 * Stateless mappings from Qt's input flags to the platform's enums, and from its alignment enum to
 * Qt's; a value without a counterpart falls to a default or is dropped.
 */
#include "platform/widgets/ControlTypes.h"

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState state;
    // ssDouble is never set here, because neither argument tells a double click.
    state.Set(ssShift, modifiers.testFlag(Qt::ShiftModifier));
    state.Set(ssCtrl, modifiers.testFlag(Qt::ControlModifier));
    state.Set(ssAlt, modifiers.testFlag(Qt::AltModifier));
    state.Set(ssLeft, buttons.testFlag(Qt::LeftButton));
    state.Set(ssRight, buttons.testFlag(Qt::RightButton));
    state.Set(ssMiddle, buttons.testFlag(Qt::MiddleButton));
    return state;
}

TMouseButton MouseButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return mbLeft;
        case Qt::RightButton:
            return mbRight;
        default:
            return mbMiddle;
    }
}

Qt::Alignment AlignmentFlagOf(TAlignment alignment) {
    switch (alignment) {
        case taRightJustify:
            return Qt::AlignRight;
        case taCenter:
            return Qt::AlignHCenter;
        case taLeftJustify:
            break;
    }
    // Outside the switch, so a value that matches no enumerator also aligns left.
    return Qt::AlignLeft;
}
