#include "host/app/ModuleWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "host/app/HostCallback.h"
#include "host/app/HostClickDriver.h"
#include "host/app/HostConsole.h"
#include "host/app/HostMainWindow.h"
#include "host/app/HostMonkey.h"
#include "host/app/HostViewActions.h"
#include "host/app/HostViews.h"
#include "host/app/LoadWatcher.h"
#include "host/app/ModuleLoader.h"
#include "hostapi/core/InstallPaths.h"
#include "hostapi/qvLib.h"

namespace {

// How long --screenshot waits for both views' background loads.
constexpr int kFirstLoadTimeoutMs = 120000;

// Without a display no one could close a message box: while the guard lives, what one would
// show is printed instead. The hook is removed on every path out.
class PrintedMessageBoxes {
public:
    explicit PrintedMessageBoxes(bool print) {
        if (!print)
            return;
        SetMsgBoxHook([](const std::string &text, const std::string &caption, int) {
            complain(QString::fromStdString(caption) + QStringLiteral("：") +
                     QString::fromStdString(text));
        });
    }
    ~PrintedMessageBoxes() { SetMsgBoxHook({}); }
    PrintedMessageBoxes(const PrintedMessageBoxes &) = delete;
    PrintedMessageBoxes &operator=(const PrintedMessageBoxes &) = delete;
};

// The window's status bar shows the actions the views hand to the host while the window lives.
class ActionReporterScope {
public:
    explicit ActionReporterScope(HostMainWindow &window) {
        SetHostActionReporter([&window](const QString &line) { window.showAction(line); });
    }
    ~ActionReporterScope() { SetHostActionReporter({}); }
    ActionReporterScope(const ActionReporterScope &) = delete;
    ActionReporterScope &operator=(const ActionReporterScope &) = delete;
};

struct ModuleViews {
    QWidget *progress = nullptr;
    QWidget *overview = nullptr;
};

bool loadModule(ModuleLoader &module) {
    QString error;
    if (module.load(
            QString::fromStdString(InstallFile(InstallKind::Library, "libqvWorkProgress.so")),
            error))
        return true;
    complain(error);
    return false;
}

std::unique_ptr<HostMonkey> startMonkey(HostMainWindow &window, const HostOptions &options) {
    if (options.monkeyEvents <= 0)
        return nullptr;
    auto monkey = std::make_unique<HostMonkey>(&window, options.monkeySeed, options.monkeyEvents);
    monkey->start();
    return monkey;
}

// The views, docked into the window's slots; false (and said why) when the module made none.
bool createViews(const ModuleLoader &module, HostMainWindow &window, ModuleViews &views) {
    std::int32_t result = -1;
    views.progress = module.progress(window.progressSlot(), &result);
    views.overview = views.progress ? module.overview(window.overviewSlot(), &result) : nullptr;
    if (views.progress && views.overview)
        return true;
    complain(QStringLiteral("模块无法创建视图：%1").arg(QString::fromUtf8(module.lastError())));
    return false;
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

// The views' first loads, which run in the background right after their creation: their
// hand-overs are what a screenshot waits for.
class FirstLoad {
public:
    FirstLoad(const ModuleViews &views, bool dumpCharts)
        : m_watcher([this, views, dumpCharts](bool ok) {
              m_loaded = true;
              m_ok = ok;
              if (dumpCharts) {
                  dumpChart("progress", views.progress);
                  dumpChart("overview", views.overview);
              }
              m_waiting.quit();
          }) {
        for (QWidget *frame : {views.progress, views.overview}) {
            if (!m_watcher.watch(frame))
                complain(QStringLiteral("视图 %1 不报告后台加载")
                             .arg(QLatin1String(frame->metaObject()->className())));
        }
    }

    // Runs the event loop until both views have handed over or `timeoutMs` has passed.
    void wait(int timeoutMs) {
        if (m_loaded)
            return;
        QTimer::singleShot(timeoutMs, &m_waiting, &QEventLoop::quit);
        m_waiting.exec();
    }
    bool loaded() const { return m_loaded; }
    bool ok() const { return m_ok; }

private:
    QEventLoop m_waiting;
    bool m_loaded = false;
    bool m_ok = false;
    LoadWatcher m_watcher;
};

int saveScreenshot(HostMainWindow &window, const ModuleViews &views, const FirstLoad &load,
                   const QString &path) {
    if (!load.loaded() || !load.ok()) {
        // The background loads show no messages: their errors are in the title bars.
        for (QWidget *frame : {views.progress, views.overview})
            reportLoadError(frame);
        complain(load.loaded() ? QStringLiteral("首次加载失败，未保存截图")
                               : QStringLiteral("首次加载在 %1 秒内未完成，未保存截图")
                                     .arg(kFirstLoadTimeoutMs / 1000));
        return 1;
    }
    QCoreApplication::processEvents();
    if (!window.grab().save(path, "PNG")) {
        complain(QStringLiteral("无法保存截图：%1").arg(path));
        return 1;
    }
    say(QStringLiteral("截图已保存：%1").arg(path));
    return 0;
}

// A chart click of the module opens the host's view of that bar while the scope lives.
class ActionHandlerScope {
public:
    ActionHandlerScope(HostViews &hostViews, const ModuleViews &views) {
        SetHostActionHandler([&hostViews, views](const char *action, const SwitchRec &record) {
            OpenHostView(hostViews, action, record, views.progress, views.overview);
        });
    }
    ~ActionHandlerScope() { SetHostActionHandler({}); }
    ActionHandlerScope(const ActionHandlerScope &) = delete;
    ActionHandlerScope &operator=(const ActionHandlerScope &) = delete;
};

// --click-bars: every bar clicked once the first loads are in, then the screenshot if asked.
int clickBars(HostMainWindow &window, HostViews &hostViews, const ModuleViews &views,
              const FirstLoad &load, const QString &shot) {
    // A failed first load is reported as for a screenshot.
    if (!load.loaded() || !load.ok())
        return saveScreenshot(window, views, load, shot);
    if (!ClickEveryBar(hostViews, views.progress, views.overview, shot))
        return 1;
    return shot.isEmpty() ? 0 : saveScreenshot(window, views, load, shot);
}

// The window with the module's views, until it closes or its screenshot is taken.
int runWindow(QApplication &app, const ModuleLoader &module, const HostOptions &options,
              const QString &databaseText) {
    HostMainWindow window;
    window.setDatabaseText(databaseText);
    const ActionReporterScope reporter(window);
    HostViews hostViews(&window);
    // Started before the frames exist: their first message boxes come while they are made.
    const std::unique_ptr<HostMonkey> monkey = startMonkey(window, options);
    ModuleViews views;
    if (!createViews(module, window, views))
        return 1;
    const ActionHandlerScope handler(hostViews, views);
    FirstLoad firstLoad(views, options.dumpChart);
    window.show();
    if (options.screenshot.isEmpty() && !options.clickBars)
        return app.exec();
    firstLoad.wait(kFirstLoadTimeoutMs);
    if (options.clickBars)
        return clickBars(window, hostViews, views, firstLoad, options.screenshot);
    return saveScreenshot(window, views, firstLoad, options.screenshot);
}

}  // namespace

int showModule(QApplication &app, const HostOptions &options, const QString &databaseText) {
    const PrintedMessageBoxes printed(!options.screenshot.isEmpty() || options.clickBars);
    ModuleLoader module;
    if (!loadModule(module))
        return 1;
    const int exitCode = runWindow(app, module, options, databaseText);
    // What the frames left for later deletion goes before their code is unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    module.unload();
    return exitCode;
}
