/*
 * Chooses the display language, loads its translation and sets the default locale to match. The
 * choice itself is a pure function of the setting, the system's languages and the files found, and
 * an empty name stands for Chinese throughout. installProgramTranslation feeds it and needs the
 * application object to exist, since that owns the translator.
 */
#include "host/libs/HostLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

#include "hostapi/core/InstallPaths.h"
#include "hostapi/qvIniFile.h"
#include "platform/data/ShownText.h"

namespace {

const QString kPrefix = QStringLiteral("qvworkprogress_");

// The Qt-free libraries' texts go through the same translation.
std::string translateText(const char *context, const char *source) {
    return QCoreApplication::translate(context, source).toStdString();
}

// "en-US" and "en_US" alike, as "en_US".
QString localeName(QString tag) {
    return tag.trimmed().replace(QLatin1Char('-'), QLatin1Char('_'));
}

}  // namespace

QString chooseTranslation(const QString &setting, const QStringList &uiLanguages,
                          const QStringList &available) {
    const QString chosen = localeName(setting);
    const bool automatic =
        chosen.isEmpty() || chosen.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0;
    const QStringList preferred = automatic ? uiLanguages : QStringList{chosen};
    for (const QString &tag : preferred) {
        const QString name = localeName(tag);
        // The part before the first underscore, so "zh-Hans-CN" gives "zh" and "en_US" gives "en".
        const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
        // Chinese needs no file and ends the search: with "zh-CN" before "en" the result is
        // Chinese even if "en" is available.
        if (language == QLatin1String("zh"))
            return {};
        // The full name goes before the bare language: "en-US" picks "en_US" if there is one, else
        // "en".
        if (available.contains(name))
            return name;
        if (available.contains(language))
            return language;
    }
    return {};
}

QStringList availableTranslations(const QString &folder) {
    QStringList names;
    const QStringList files =
        QDir(folder).entryList({kPrefix + QStringLiteral("*.qm")}, QDir::Files, QDir::Name);
    // Cuts the prefix and the three characters of ".qm": "qvworkprogress_en.qm" gives "en".
    for (const QString &file : files)
        names.append(file.mid(kPrefix.size(), file.size() - kPrefix.size() - 3));
    return names;
}

QString installProgramTranslation(QCoreApplication &app, const std::string &iniPath) {
    const QString folder = QString::fromStdString(InstallFolder(InstallKind::Translations));
    const QString setting =
        QString::fromStdString(TqvIniFile(iniPath).ReadString("SysInfo", "Language", ""));
    const QString name =
        chooseTranslation(setting, QLocale::system().uiLanguages(), availableTranslations(folder));
    // Held by the application for the rest of the process: the module's texts use it too.
    auto *translator = new QTranslator(&app);
    // The tests run in this order so that only a loaded translator is installed; on failure it is
    // deleted at once instead of staying with the application.
    if (name.isEmpty() || !translator->load(kPrefix + name, folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        return {};
    }
    // Set only after the translator is installed, so the Chinese path leaves this hook untouched.
    setTextTranslator(&translateText);
    // A bare language ("en") gets the system's country when the system speaks it.
    const QLocale system = QLocale::system();
    const QLocale chosen(name);
    // On an en_GB system "en" keeps en_GB, while "en_US" is taken as given.
    QLocale::setDefault(system.language() == chosen.language() && !name.contains(QLatin1Char('_'))
                            ? system
                            : chosen);
    return name;
}
