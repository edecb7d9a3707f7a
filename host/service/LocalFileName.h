#pragma once

// File names as the file system has them. A name on the command line is bytes; one that is not
// valid UTF-8 (caf\xE9.sqlite under a UTF-8 locale) would lose its odd bytes to U+FFFD in
// QString::fromLocal8Bit and name another file. decodeLocalFileName keeps each such byte as a
// lone surrogate U+DC80..U+DCFF, and encodeLocalFileName gives the very bytes back; the file is
// then reached with those bytes, never with QFile::encodeName.

#include <QByteArray>
#include <QString>

QString decodeLocalFileName(const QByteArray &bytes);
QByteArray encodeLocalFileName(const QString &name);

// `name` made absolute against the working folder, without touching the file system.
QString absoluteLocalFileName(const QString &name);
// The folder part of an absolute name ("/" for a file in the root).
QString localFolderOf(const QString &absoluteName);

bool localFileExists(const QString &name);        // any kind of file
bool isRegularLocalFile(const QByteArray &name);  // a regular file (links followed)
bool isLocalFolder(const QString &name);
bool removeLocalFile(const QString &name);
// The file lies on a file system mounted read-only.
bool isOnReadOnlyMount(const QString &name);
// The size of a regular file, 0 when there is none.
qint64 localFileSize(const QString &name);

// A SQLite URI for the file ("file:/abs/path?mode=MODE"), its bytes percent-encoded.
QString sqliteFileUri(const QString &name, const char *mode);
