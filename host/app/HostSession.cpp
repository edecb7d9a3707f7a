#include "host/app/HostSession.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "context/HostColor.h"
#include "dialogs/SelectForm.h"
#include "host/app/DemoDatabase.h"
#include "host/app/HostCallback.h"
#include "host/app/HostClickDriver.h"
#include "host/app/HostMainWindow.h"
#include "host/app/HostMonkey.h"
#include "host/app/HostSettingsBlock.h"
#include "host/app/HostViewActions.h"
#include "host/app/HostViews.h"
#include "host/app/LoadWatcher.h"
#include "host/app/ModuleLoader.h"
#include "host/app/ServerDatabase.h"
#include "host/app/StartupErrorBox.h"
#include "host/libs/HostBusinessDate.h"
#include "host/libs/HostSettingsFile.h"
#include "host/libs/qvSkinExports.h"
#include "host/service/DatabaseConnection.h"
#include "host/service/DatabaseUrl.h"
#include "host/service/SqlBusinessService.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvIniFile.h"
#include "platform/data/OleDate.h"

namespace {

// How long --screenshot waits for both views' background loads.
constexpr int kFirstLoadTimeoutMs = 120000;

void say(const QString &line) {
    std::printf("qvhost: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void complain(const QString &line) {
    std::fprintf(stderr, "qvhost: %s\n", line.toUtf8().constData());
}

QString dayText(std::int32_t day) {
    return QString::fromStdString(formatOleDate(day).value_or(std::to_string(day)));
}

// The INI file beside the executable, as the module reads it: the business-date step.
std::int32_t prepareHostIni(const std::string &path) {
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

void dumpChart(const char *name, QWidget *frame) {
    QWidget *chart = frame->findChild<QWidget *>(QStringLiteral("Chart1"));
    QString json;
    if (!chart || !QMetaObject::invokeMethod(chart, "DumpSeries", Qt::DirectConnection,
                                             Q_RETURN_ARG(QString, json))) {
        complain(QStringLiteral("%1 的图表无法读取").arg(QLatin1String(name)));
        return;
    }
    std::printf("chart %s: %s\n", name, json.toUtf8().constData());
    std::fflush(stdout);
}

// A view's background load error, as its title bar gives it as tooltip.
void reportLoadError(QWidget *frame) {
    const QWidget *status = frame->findChild<QWidget *>(QStringLiteral("LoadStatus"));
    if (status && !status->toolTip().isEmpty())
        complain(QStringLiteral("%1：%2").arg(QLatin1String(frame->metaObject()->className()),
                                              status->toolTip()));
}

int showModule(QApplication &app, const HostOptions &options, const QString &databaseText) {
    const bool screenshot = !options.screenshot.isEmpty();
    // Runs once without a user: renders, clicks the bars, then ends.
    const bool once = screenshot || options.clickBars;
    QStringList messages;
    // The message-box hook below refers to `messages`: it goes with it on every path out.
    struct MsgBoxHookReset {
        ~MsgBoxHookReset() { SetMsgBoxHook({}); }
    } msgBoxHookReset;
    if (once) {
        // Without a display no one could close a message box: print what it would show.
        SetMsgBoxHook([&messages](const std::string &text, const std::string &caption, int) {
            const QString line = QString::fromStdString(caption) + QStringLiteral("：") +
                                 QString::fromStdString(text);
            messages.append(line);
            complain(line);
        });
    }

    ModuleLoader module;
    QString error;
    if (!module.load(QDir(QCoreApplication::applicationDirPath())
                         .filePath(QStringLiteral("libqvWorkProgress.so")),
                     error)) {
        complain(error);
        return 1;
    }

    int exitCode = 0;
    {
        HostMainWindow window;
        window.setDatabaseText(databaseText);
        SetHostActionReporter([&window](const QString &line) { window.showAction(line); });
        HostViews views(&window);
        // Started before the frames exist: their first message boxes come while they are made.
        std::unique_ptr<HostMonkey> monkey;
        if (options.monkeyEvents > 0) {
            monkey =
                std::make_unique<HostMonkey>(&window, options.monkeySeed, options.monkeyEvents);
            monkey->start();
        }

        std::int32_t result = -1;
        QWidget *progress = module.progress(window.progressSlot(), &result);
        QWidget *overview = progress ? module.overview(window.overviewSlot(), &result) : nullptr;
        if (!progress || !overview) {
            complain(
                QStringLiteral("模块无法创建视图：%1").arg(QString::fromUtf8(module.lastError())));
            SetHostActionReporter({});
            return 1;
        }
        SetHostActionHandler([&](const char *action, const SwitchRec &record) {
            OpenHostView(views, action, record, progress, overview);
        });

        bool loaded = false;
        bool loadOk = false;
        QEventLoop waiting;
        LoadWatcher watcher([&](bool ok) {
            loaded = true;
            loadOk = ok;
            if (options.dumpChart) {
                dumpChart("progress", progress);
                dumpChart("overview", overview);
            }
            waiting.quit();
        });
        // The views load in the background right after their creation; their hand-overs are what
        // a screenshot waits for.
        for (QWidget *frame : {progress, overview}) {
            if (!watcher.watch(frame))
                complain(QStringLiteral("视图 %1 不报告后台加载")
                             .arg(QLatin1String(frame->metaObject()->className())));
        }
        window.show();
        if (once && !loaded) {
            QTimer::singleShot(kFirstLoadTimeoutMs, &waiting, &QEventLoop::quit);
            waiting.exec();
        }

        if (once) {
            if (!loaded || !loadOk) {
                // The background loads show no messages: their errors are in the title bars.
                for (QWidget *frame : {progress, overview})
                    reportLoadError(frame);
                complain(loaded ? QStringLiteral("首次加载失败，未保存截图")
                                : QStringLiteral("首次加载在 %1 秒内未完成，未保存截图")
                                      .arg(kFirstLoadTimeoutMs / 1000));
                exitCode = 1;
            } else if (options.clickBars &&
                       !ClickEveryBar(views, progress, overview, options.screenshot)) {
                exitCode = 1;
            } else if (screenshot) {
                QCoreApplication::processEvents();
                if (window.grab().save(options.screenshot, "PNG")) {
                    say(QStringLiteral("截图已保存：%1").arg(options.screenshot));
                } else {
                    complain(QStringLiteral("无法保存截图：%1").arg(options.screenshot));
                    exitCode = 1;
                }
            }
        } else {
            exitCode = app.exec();
        }
        SetHostActionHandler({});
        SetHostActionReporter({});
    }
    // What the frames left for later deletion goes before their code is unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    module.unload();
    return exitCode;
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
        const HostColors colors = LoadHostColors(iniPath);
        block.write(colors);
        app.setProperty(kSkinBackColorProperty, HostColorToQColor(colors.panelBack));

        DatabaseSettings settings;
        QString databaseText;
        bool added = false;
        std::unique_ptr<SqlBusinessService> service;
        const std::string cataloguePath = QDir(QCoreApplication::applicationDirPath())
                                              .filePath(QStringLiteral("catalogue.xml"))
                                              .toStdString();
        if (isDatabaseUrl(options.database)) {
            const ServerDatabase database =
                PrepareServerDatabase(options.database, options.createDemo, options.demoAccounts,
                                      Trunc(oleDateNow() + step));
            settings = database.settings;
            databaseText = QStringLiteral("%1：%2").arg(
                database.created ? QStringLiteral("新建演示数据的数据库服务器")
                                 : QStringLiteral("数据库服务器"),
                describeDatabase(settings));
            service = std::make_unique<SqlBusinessService>(
                ServiceCatalogue::loadFile(cataloguePath), settings);
            SetBusinessService(service.get());
        } else {
            // The database answers the date only once it exists; a new one is made for the
            // local date, which is the database's too.
            const HostDatabase database = PrepareHostDatabase(
                options.database, Trunc(oleDateNow() + step), options.demoAccounts);
            settings.database = database.path;
            service = std::make_unique<SqlBusinessService>(
                ServiceCatalogue::loadFile(cataloguePath), settings);
            SetBusinessService(service.get());
            added = EnsureDemoBusinessDay(database, Trunc(HostBusinessDate()));
            const QString kind = database.created     ? QStringLiteral("新建的演示数据库")
                                 : database.isDefault ? QStringLiteral("演示数据库")
                                                      : QStringLiteral("数据库");
            databaseText = QStringLiteral("%1：%2").arg(kind, database.path);
            // Told before any write is tried: clearing an exception would be refused.
            if (!IsWritableDatabaseFile(database.path))
                databaseText += QStringLiteral("（只读）");
        }
        const std::int32_t businessDay = Trunc(HostBusinessDate());
        say(databaseText);
        say(QStringLiteral("业务日期：%1（Ywrq=%2）%3")
                .arg(dayText(businessDay))
                .arg(businessDay)
                .arg(added ? QStringLiteral("，已生成当日演示数据") : QString()));

        const int exitCode = showModule(app, options, databaseText);
        SetBusinessService(nullptr);
        return exitCode;
    } catch (const std::exception &e) {
        SetBusinessService(nullptr);
        complain(QString::fromUtf8(e.what()));
        ShowStartupError(QString::fromUtf8(e.what()), !options.screenshot.isEmpty() ||
                                                          options.clickBars ||
                                                          options.monkeyEvents > 0);
        return 1;
    }
}
