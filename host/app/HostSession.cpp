#include "host/app/HostSession.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "context/HostColor.h"
#include "dialogs/SelectForm.h"
#include "host/app/HostConsole.h"
#include "host/app/HostSettingsBlock.h"
#include "host/app/ModuleWindow.h"
#include "host/app/SessionDatabase.h"
#include "host/app/StartupErrorBox.h"
#include "host/libs/HostBusinessDate.h"
#include "host/libs/HostSettingsFile.h"
#include "host/libs/qvSkinExports.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvIniFile.h"
#include "platform/data/OleDate.h"

namespace {

QString dayText(std::int32_t day) {
    return QString::fromStdString(formatOleDate(day).value_or(std::to_string(day)));
}

// The host's INI file, as the module finds it: the business-date step.
std::int32_t prepareHostIni(const std::string &path) {
    CreateFolderOf(path);
    TqvIniFile ini(path);
    if (!ini.ValueExists("SysInfo", "AccountDateStep")) {
        try {
            ini.WriteInteger("SysInfo", "AccountDateStep", 0);
        } catch (const std::exception &e) {
            complain(QStringLiteral("无法写入 %1：%2")
                         .arg(QString::fromStdString(path), QString::fromUtf8(e.what())));
        }
    }
    return ini.ReadInteger("SysInfo", "AccountDateStep", 0);
}

// The host's settings file (the module's filter dialog remembers its conditions there).
void prepareSettingsFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    UseHostSettingsFile(QDir(folder).filePath(QStringLiteral("settings.ini")).toStdString());
}

// The INI file's colours, for the module through the settings block and for the host's
// dialogs through the application.
void shareHostColors(QApplication &app, HostSettingsBlock &block, const std::string &iniPath) {
    const HostColors colors = LoadHostColors(iniPath);
    block.write(colors);
    app.setProperty(kSkinBackColorProperty, HostColorToQColor(colors.panelBack));
}

// The default demo database gets the demo data of the business date when it has none yet.
bool addDemoBusinessDay(const SessionDatabase &database) {
    return database.file && EnsureDemoBusinessDay(*database.file, Trunc(HostBusinessDate()));
}

void reportDatabase(const SessionDatabase &database, bool addedDay) {
    const std::int32_t businessDay = Trunc(HostBusinessDate());
    say(database.text);
    say(QStringLiteral("业务日期：%1（Ywrq=%2）%3")
            .arg(dayText(businessDay))
            .arg(businessDay)
            .arg(addedDay ? QStringLiteral("，已生成当日演示数据") : QString()));
}

}  // namespace

int RunHostSession(QApplication &app, const HostOptions &options) {
    try {
        const std::string iniPath = HostExecutableIniPath();
        const std::int32_t step = prepareHostIni(iniPath);
        prepareSettingsFile();
        RegisterSelectForm();  // the views' condition filter

        RemoveStaleHostBlocks();
        HostSettingsBlock block;
        shareHostColors(app, block, iniPath);

        const SessionDatabase database =
            prepareSessionDatabase(options, Trunc(oleDateNow() + step));
        const BusinessServiceScope service(database.settings);
        reportDatabase(database, addDemoBusinessDay(database));
        return showModule(app, options, database.text);
    } catch (const std::exception &e) {
        complain(QString::fromUtf8(e.what()));
        ShowStartupError(QString::fromUtf8(e.what()), !options.screenshot.isEmpty() ||
                                                          options.clickBars ||
                                                          options.monkeyEvents > 0);
        return 1;
    }
}
