/*
 * Converts cell values to text in storage the caller owns: UTF-8 into a reused QString, with a
 * direct path for pure ASCII, and integers into a plain char buffer.
 */
#include "platform/widgets/TextBuffer.h"

#include <QStringDecoder>
#include <charconv>

void AssignUtf8(QString &out, std::string_view utf8) {
    const auto length = static_cast<qsizetype>(utf8.size());
    bool ascii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        out.resize(length);
        QChar *data = out.data();
        for (qsizetype i = 0; i < length; ++i)
            data[i] = QLatin1Char(utf8[static_cast<std::size_t>(i)]);
        return;
    }
    // UTF-16 never needs more units than UTF-8 has bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out.resize(length);
    QChar *end = decoder.appendToBuffer(out.data(), QByteArrayView(utf8.data(), length));
    // Cuts the unused tail: "中" takes three bytes but one UTF-16 unit, so the length goes from 3
    // to 1.
    out.resize(end - out.constData());
}

std::string_view FormatInteger(std::int64_t value, char *buffer, std::size_t size) {
    // to_chars writes no terminator, so only the returned view tells where the digits end.
    const auto result = std::to_chars(buffer, buffer + size, value);
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}
