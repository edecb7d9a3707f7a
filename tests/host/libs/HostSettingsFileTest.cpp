#include <gtest/gtest.h>

#include <QFile>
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

}  // namespace
