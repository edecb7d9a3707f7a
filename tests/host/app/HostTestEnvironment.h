#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The environment a test runs qvhost in: offscreen, with its data and settings folders inside
// the test's own temporary folder, and in the C locale, whatever the machine's: the programs'
// texts as written (no translation fits "C") and the database client's in English. `languages`,
// when given, are the system's preferred languages (LANGUAGE).
inline QProcessEnvironment HostTestEnvironment(const QTemporaryDir &home,
                                               const QString &languages = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    if (!languages.isEmpty())
        env.insert(QStringLiteral("LANGUAGE"), languages);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    return env;
}
