#pragma once

// Entry point of libqvSkin.so (found by name as "qvSkin.dll").

#include <cstdint>

#include "platform/data/CallingConvention.h"
#include "qvSkin_export.h"

class QWidget;

// The application property through which the host gives its dialog background colour
// (a QColor); without it dialogs keep the style's colours.
inline constexpr const char kSkinBackColorProperty[] = "qvSkinBackColor";

extern "C" {
// Gives `form` the host's look: the host's dialog background and the application font.
QV_SKIN_EXPORT void QV_STDCALL SkinDialogForm(QWidget *form, std::int32_t param);
}
