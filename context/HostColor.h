#pragma once

#include <QColor>
#include <cstdint>

// A host colour value ($00BBGGRR: red in the low byte; the high byte is ignored) as a QColor.
// Every host colour the module paints with goes through here.
inline QColor HostColorToQColor(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// The reverse, for hosts and tests that write the block.
inline std::uint32_t QColorToHostColor(const QColor &color) {
    return static_cast<std::uint32_t>(color.red()) |
           static_cast<std::uint32_t>(color.green()) << 8 |
           static_cast<std::uint32_t>(color.blue()) << 16;
}
