#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "host/libs/HostSettingsFile.h"
#include "hostapi/qvIniFile.h"
#include "hostapi/qvLib.h"

namespace {

// The filter dialog reads and writes only a settings file that exists: the host makes it.
TEST(HostSettingsFile, AMissingFileIsCreatedEmptyAndAnExistingOneKept) {
    QTemporaryDir dir;
    const std::string fresh = dir.filePath(QStringLiteral("settings.ini")).toStdString();
    UseHostSettingsFile(fresh);
    EXPECT_EQ(IniFilename(), fresh);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(fresh)));
    EXPECT_EQ(QFile(QString::fromStdString(fresh)).size(), 0);

    TqvIniFile(fresh).WriteString("LastSelect", "iCount", "1");
    UseHostSettingsFile(fresh);
    EXPECT_EQ(TqvIniFile(fresh).ReadString("LastSelect", "iCount", ""), "1");
    IniFilename().clear();
}

// A fresh user has no ~/.config/<program> yet: the folders are made, private to the user.
TEST(HostSettingsFile, MissingFoldersAreMadePrivate) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("home/.config"));
    const std::string path = (config + QStringLiteral("/qvlist/qvlist.ini")).toStdString();
    UseHostSettingsFile(path);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    for (const QString &folder :
         {dir.filePath(QStringLiteral("home")), config, config + QStringLiteral("/qvlist")}) {
        EXPECT_EQ(QFileInfo(folder).permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                       QFile::WriteOther | QFile::ExeOther),
                  QFileDevice::Permissions())
            << folder.toStdString();
    }
    IniFilename().clear();
}

}  // namespace
