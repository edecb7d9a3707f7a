/*
 * Converts file names between raw bytes and QString without loss, and asks the file system about
 * them by those bytes. Decoding turns each byte outside a well-formed UTF-8 sequence into a lone
 * low surrogate, and encoding turns it back. The queries taking a QString encode it first and then
 * make a POSIX call. An empty name or a failed call gives false, or a size of 0.
 */
#include "host/service/LocalFileName.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QDir>

namespace {

// The length of the well-formed UTF-8 sequence at `p` (RFC 3629: no overlongs, no surrogates,
// nothing above U+10FFFF), 0 when there is none.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end) {
    // Needs p < end, as the first byte is read unchecked.
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        // The second byte's range shrinks for four lead bytes: E0 80 80 would be an overlong form,
        // ED A0 80 the surrogate U+D800, F0 80 80 80 overlong again, and F4 90 80 80 is above
        // U+10FFFF.
        if (c == 0xe0)
            low = 0xa0;
        else if (c == 0xed)
            high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0)
            low = 0x90;
        else if (c == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // The length is compared first, so a sequence cut off at the end is refused without reading
    // past it.
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    }
    return length;
}

bool statOf(const QString &name, struct stat &st) {
    const QByteArray bytes = encodeLocalFileName(name);
    return !bytes.isEmpty() && ::stat(bytes.constData(), &st) == 0;
}

}  // namespace

QString decodeLocalFileName(const QByteArray &bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const int length = utf8SequenceLength(p, end);
        if (length == 0) {
            // Only bytes from 0x80 up get here, as ASCII has length 1: E9 becomes U+DCE9. One byte
            // is consumed, so in E9 2E the dot is still decoded normally.
            out.append(QChar(static_cast<char16_t>(0xdc00 + *p)));
            ++p;
        } else {
            out.append(QString::fromUtf8(reinterpret_cast<const char *>(p), length));
            p += length;
        }
    }
    return out;
}

QByteArray encodeLocalFileName(const QString &name) {
    QByteArray out;
    out.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // A low surrogate after a high one is half of a real character and must stay: U+1F480 is
        // D83D DC80, whose second unit lies in the escape range.
        const bool escapedByte = c >= 0xdc80 && c <= 0xdcff &&
                                 (i == 0 || !QChar::isHighSurrogate(name.at(i - 1).unicode()));
        if (!escapedByte)
            continue;
        // The ordinary text since the last escaped byte is converted in one piece, then the byte
        // itself is added: U+DCE9 gives E9.
        out.append(QStringView(name).mid(start, i - start).toUtf8());
        out.append(static_cast<char>(c - 0xdc00));
        start = i + 1;
    }
    out.append(QStringView(name).mid(start).toUtf8());
    return out;
}

QString absoluteLocalFileName(const QString &name) {
    if (name.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(name);
    return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + name);
}

QString localFolderOf(const QString &absoluteName) {
    const qsizetype slash = absoluteName.lastIndexOf(QLatin1Char('/'));
    // "/data/a.sqlite" gives "/data"; for "/a.sqlite" the slash is at 0, and cutting there would
    // leave an empty name.
    return slash <= 0 ? QStringLiteral("/") : absoluteName.left(slash);
}

bool localFileExists(const QString &name) {
    struct stat st {};
    return statOf(name, st);
}

bool isRegularLocalFile(const QByteArray &name) {
    struct stat st {};
    return !name.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isLocalFolder(const QString &name) {
    struct stat st {};
    return statOf(name, st) && S_ISDIR(st.st_mode);
}

bool isOnReadOnlyMount(const QString &name) {
    const QByteArray bytes = encodeLocalFileName(name);
    struct statvfs vfs {};
    // False as well when the name does not exist, so a file still to be created has to be asked
    // about through its folder.
    return !bytes.isEmpty() && ::statvfs(bytes.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
}

qint64 localFileSize(const QString &name) {
    struct stat st {};
    return statOf(name, st) && S_ISREG(st.st_mode) ? static_cast<qint64>(st.st_size) : 0;
}

bool removeLocalFile(const QString &name) {
    const QByteArray bytes = encodeLocalFileName(name);
    // unlink removes a symbolic link itself, whereas the stat queries above follow it.
    return !bytes.isEmpty() && ::unlink(bytes.constData()) == 0;
}

QString sqliteFileUri(const QString &name, const char *mode) {
    // Encoding turns "?" into %3F and "#" into %23, so neither can end the path early; the result
    // is pure ASCII, which fromLatin1 keeps unchanged.
    const QByteArray path = encodeLocalFileName(absoluteLocalFileName(name));
    return QStringLiteral("file:") + QString::fromLatin1(path.toPercentEncoding("/")) +
           QStringLiteral("?mode=") + QLatin1String(mode);
}
