// qvlist: the list frame as a host uses it. It links TBaseListFrame directly (an example, not
// through the module), shows the account sets of qvhost's demo database with serial numbers,
// multi-selection and the verification workflow, and changes them through write business
// methods of the same business service.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#include "dialogs/SelectForm.h"
#include "host/libs/HostBusinessDate.h"
#include "host/libs/HostLanguage.h"
#include "host/libs/HostSettingsFile.h"
#include "host/libs/SanitizerExit.h"
#include "host/list/ListDatabase.h"
#include "host/list/ListOptions.h"
#include "host/list/ListWindow.h"
#include "host/service/SqlBusinessService.h"
#include "hostapi/core/InstallPaths.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"

namespace {

void complain(const QString &line) {
    std::fprintf(stderr, "qvlist: %s\n", line.toUtf8().constData());
}

// The list as the window would show it, written without showing it.
int exportList(TBaseListFrame &frame, const QString &path) {
    const ExportResult result = frame.ExportToFile(path);
    if (!result.ok) {
        complain(QString::fromStdString(result.error));
        return 1;
    }
    std::printf("qvlist: %s\n", QCoreApplication::translate("QvList", "已导出 %1 条记录到 %2")
                                    .arg(static_cast<qint64>(result.rows))
                                    .arg(path)
                                    .toUtf8()
                                    .constData());
    if (result.sheets > 1)
        std::printf("qvlist: %s\n",
                    QCoreApplication::translate("QvList",
                                                "记录超过一个工作表的行数上限，已分为 %1 个工作表")
                        .arg(result.sheets)
                        .toUtf8()
                        .constData());
    return 0;
}

int run(QApplication &app, const ListOptions &options) {
    const ListDatabase database = PrepareListDatabase(options.database);
    const DatabaseSettings &settings = database.settings;
    SqlBusinessService service(
        ServiceCatalogue::loadFile(InstallFile(InstallKind::Data, kCatalogueFileName)), settings);
    SetBusinessService(&service);
    // The filter dialog's conditions and the list's columns are remembered in the user's own
    // settings file (~/.config/qvlist/settings.ini), so two users of one installation keep
    // theirs apart and a read-only program folder is no problem.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    UseHostSettingsFile(QDir(folder).filePath(QStringLiteral("settings.ini")).toStdString());
    RegisterSelectForm();
    struct ServiceReset {
        ~ServiceReset() {
            setFilterDialogFactory({});
            SetMsgBoxHook({});
            SetBusinessService(nullptr);
        }
    } reset;

    const bool screenshot = !options.screenshot.isEmpty();
    const bool exporting = !options.exportPath.isEmpty();
    bool failed = false;
    if (screenshot || exporting) {
        // Nobody could close a message box: print it instead.
        SetMsgBoxHook([&failed](const std::string &text, const std::string &caption, int) {
            failed = true;
            complain(QString::fromStdString(caption) + QCoreApplication::translate("QvList", "：") +
                     QString::fromStdString(text));
        });
    }
    const ListUser user = ResolveListUser(options.user);
    std::printf(
        "qvlist: %s\nqvlist: %s\n",
        QCoreApplication::translate("QvList", "数据库：%1").arg(database.path).toUtf8().constData(),
        QCoreApplication::translate("QvList", "当前用户：%1（%2）")
            .arg(user.caption, user.value)
            .toUtf8()
            .constData());
    std::fflush(stdout);

    ListWindow window(user, QCoreApplication::translate("QvList", "数据库：%1").arg(database.path));
    if (exporting) {
        window.frame()->RefreshData();
        if (failed)
            return 1;
        return exportList(*window.frame(), options.exportPath);
    }
    window.show();
    window.frame()->RefreshData();
    if (!screenshot)
        return app.exec();
    QCoreApplication::processEvents();
    if (failed)
        return 1;
    if (!window.grab().save(options.screenshot, "PNG")) {
        complain(QCoreApplication::translate("QvList", "无法保存截图：%1").arg(options.screenshot));
        return 1;
    }
    std::printf("qvlist: %s\n", QCoreApplication::translate("QvList", "截图已保存：%1")
                                    .arg(options.screenshot)
                                    .toUtf8()
                                    .constData());
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    ListOptions options;
    try {
        options = ParseListOptions(arguments);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvlist: %s\n%s", e.what(), ListUsage().toUtf8().constData());
        return 2;
    }
    if (options.help) {
        std::printf("%s", ListUsage().toUtf8().constData());
        return 0;
    }
    const bool hasDisplay =
        qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    // An export shows no window, so it needs no display even when there is one.
    const bool windowless =
        !options.exportPath.isEmpty() || (!options.screenshot.isEmpty() && !hasDisplay);
    if (windowless && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("qvlist"));
        // The language of the program's INI file, else the system's; Chinese when none fits.
        installProgramTranslation(app, HostExecutableIniPath());
        const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
        if (QFontDatabase::families().contains(cjk))
            QApplication::setFont(QFont(cjk, 9));
        try {
            result = run(app, options);
        } catch (const std::exception &e) {
            complain(QString::fromUtf8(e.what()));
            result = 1;
        }
    }
    LetFinishedThreadsExit();
    return result;
}
