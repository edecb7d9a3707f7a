// qvhost: the demo host. It does for the module what the real host does (settings block, INI
// and settings files, the business service on a real database, its sibling libraries and its
// FindActionCallBack) and shows the module's two views.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <cstdio>
#include <cstdlib>

#include "host/app/HostOptions.h"
#include "host/app/HostSession.h"
#include "host/libs/HostBusinessDate.h"
#include "host/libs/HostLanguage.h"
#include "host/libs/SanitizerExit.h"
#include "host/service/LocalFileName.h"

int main(int argc, char **argv) {
    // File names keep their bytes, also those that are not valid UTF-8.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decodeLocalFileName(QByteArray(argv[i])));
    HostOptions options;
    try {
        options = ParseHostOptions(arguments);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvhost: %s\n%s", e.what(), HostUsage().toUtf8().constData());
        return 2;
    }
    if (options.help) {
        std::printf("%s", HostUsage().toUtf8().constData());
        return 0;
    }
    // A screenshot and the monkey need no display: render offscreen when there is none.
    const bool hasDisplay =
        qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if ((!options.screenshot.isEmpty() || options.monkeyEvents > 0) && !hasDisplay &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("qvhost"));
        // The language of the program's INI file, else the system's; Chinese when none fits.
        installProgramTranslation(app, HostExecutableIniPath());
        const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
        if (QFontDatabase::families().contains(cjk))
            QApplication::setFont(QFont(cjk, 9));
        result = RunHostSession(app, options);
    }
    LetFinishedThreadsExit();
    return result;
}
