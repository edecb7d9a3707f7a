/*
 * Checks how the host picks its translation and which ones it finds. One test passes
 * chooseTranslation a setting, the system's languages and a fixed pair of translations; the other
 * fills a temporary folder and lists it with availableTranslations. An empty choice stands for the
 * Chinese texts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "host/libs/HostLanguage.h"

namespace {

TEST(HostLanguage, TheSettingThenTheSystemsLanguagesChooseAndChineseIsTheFallback) {
    // A bare language serves its countries, so "en-GB" and " en_US " both find "en", but "de_AT"
    // serves Austria alone.
    const QStringList available = {"en", "de_AT"};
    const struct {
        const char *setting;
        QStringList system;
        const char *chosen;
    } cases[] = {
        {"", {"en-US", "en"}, "en"},
        {"auto", {"en-GB"}, "en"},
        {"", {"zh-CN", "zh-Hans-CN", "en"}, ""},  // Chinese preferred before English
        {"", {"fr-FR", "en-US"}, "en"},           // the first language with a translation
        {"", {"fr-FR"}, ""},
        {"", {"C"}, ""},
        {"", {}, ""},
        {"", {"de-AT"}, "de_AT"},  // a country's own translation
        {"", {"de-DE"}, ""},       // not another country's
        {"zh_CN", {"en-US"}, ""},  // the setting wins over the system
        {"en", {"zh-CN"}, "en"},
        {" en_US ", {"zh-CN"}, "en"},
        {"fr", {"en-US"}, ""},  // a set language without translation stays Chinese
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseTranslation(QString::fromUtf8(c.setting), c.system, available),
                  QString::fromUtf8(c.chosen))
            << c.setting << " / " << c.system.join(',').toStdString();
}

TEST(HostLanguage, TheAvailableTranslationsAreTheFilesOfTheFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char *name : {"qvworkprogress_en.qm", "qvworkprogress_de_AT.qm", "qtbase_fr.qm",
                             "qvworkprogress_en.ts"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The result is sorted, not in order of creation, and both the "qvworkprogress_" prefix and
    // the ".qm" suffix are required. A missing folder gives an empty list.
    EXPECT_EQ(availableTranslations(folder.path()), (QStringList{"de_AT", "en"}));
    EXPECT_TRUE(availableTranslations(folder.filePath("missing")).isEmpty());
}

}  // namespace
