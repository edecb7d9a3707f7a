#pragma once

#include <QString>
#include <QStringList>
#include <string>

class QCoreApplication;

// The language the programs show their texts in. The texts are written in Chinese; a translation
// replaces them when one fits the chosen language, else they stay Chinese.

// The translation to load for `setting` ([SysInfo] Language of the program's INI file, a locale
// name such as "en", "en_US" or "zh_CN"), or when that is empty or "auto" for the system's
// languages in their order of preference (`uiLanguages`, as QLocale::uiLanguages gives them).
// The first language that is Chinese or has one of the `available` translations decides; the
// result is that translation's name ("en"), or empty for Chinese.
QString chooseTranslation(const QString &setting, const QStringList &uiLanguages,
                          const QStringList &available);

// The translations in `folder`: the names X of its qvworkprogress_X.qm files.
QStringList availableTranslations(const QString &folder);

// Chooses the translation for the [SysInfo] Language of the INI file at `iniPath` and the
// system locale, installs it in `app` from the translations folder and makes the language's
// locale the default one, for the numbers the programs show. Returns the translation's name,
// empty for Chinese (also when its file cannot be loaded).
QString installProgramTranslation(QCoreApplication &app, const std::string &iniPath);
