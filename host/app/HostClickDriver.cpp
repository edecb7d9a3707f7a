/*
 * Drives the two charts as a user would and reports on the views that open. Each bar gets a real
 * press and release, the view announced through HostViews::opened is awaited until its data has
 * loaded, and one line about it goes to standard output, with a picture if a base name was given.
 * The clicks run one after another, and a failed view makes the result false without stopping the
 * rest.
 */
#include "host/app/HostClickDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>

#include "host/app/HostViewWindow.h"
#include "host/app/HostViews.h"

namespace {

constexpr int kViewLoadTimeoutMs = 120000;

QWidget *chartOf(QWidget *frame) {
    return frame ? frame->findChild<QWidget *>(QStringLiteral("Chart1")) : nullptr;
}

// A left click in the middle of the bar, sent where the mouse would send it; false when the
// bar is not drawn.
bool clickBar(QWidget *chart, int series, int index) {
    QRect rect;
    // PointRect is called by name through the meta-object system, so the chart must declare it
    // invokable with these exact argument types. The direct connection fills rect before the call
    // returns.
    if (!QMetaObject::invokeMethod(chart, "PointRect", Qt::DirectConnection,
                                   Q_RETURN_ARG(QRect, rect), Q_ARG(int, series),
                                   Q_ARG(int, index)) ||
        rect.isEmpty())
        return false;
    const QPoint at = rect.center();
    // Events go to the innermost child under the point, so the position is mapped into that
    // child's own coordinates.
    QWidget *target = chart->childAt(at);
    if (!target)
        return false;
    const QPointF local = target->mapFrom(chart, at);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    return true;
}

// A view that has finished loading is answered at once. Otherwise the loop ends on loadApplied or
// after 120000 ms, whichever comes first; after a timeout loading() is still true, so the result
// is false. A negative record count also counts as failure.
bool waitForLoad(HostViewWindow *window) {
    if (window->loading()) {
        QEventLoop waiting;
        QObject::connect(window, &HostViewWindow::loadApplied, &waiting, &QEventLoop::quit);
        QTimer::singleShot(kViewLoadTimeoutMs, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
    return !window->loading() && window->recordCount() >= 0;
}

}  // namespace

bool ClickEveryBar(HostViews &views, QWidget *progress, QWidget *overview,
                   const QString &shotBase) {
    struct Click {
        QWidget *chart;
        const char *action;
        int series;
        int index;
    };
    std::vector<Click> clicks;
    QWidget *stageChart = chartOf(progress);
    QWidget *personChart = chartOf(overview);
    if (!stageChart || !personChart)
        return false;
    // Ten clicks in all: points 0 to 7 of the stage chart's series 0, then point 0 of series 0 and
    // of series 1 in the person chart.
    for (int index = 0; index < 8; ++index)
        clicks.push_back({stageChart, "Zzjdjk", 0, index});
    clicks.push_back({personChart, "ZZJDZL", 0, 0});
    clicks.push_back({personChart, "ZZJDZL", 1, 0});

    bool ok = true;
    int shot = 0;
    for (const Click &click : clicks) {
        HostViewWindow *opened = nullptr;
        // Connected for this one click only. The signal has to arrive while clickBar is still
        // sending its events, as the watch is removed right afterwards.
        const QMetaObject::Connection watch = QObject::connect(
            &views, &HostViews::opened, [&opened](HostViewWindow *window) { opened = window; });
        const bool clicked = clickBar(click.chart, click.series, click.index);
        QObject::disconnect(watch);
        if (!clicked)
            continue;  // a bar of height 0 is not drawn
        if (!opened || !waitForLoad(opened)) {
            std::fprintf(stderr, "qvhost: %s %d 的视图未能打开或加载\n", click.action, click.index);
            ok = false;
            continue;
        }
        QString line =
            QStringLiteral("view %1 %2").arg(QLatin1String(click.action)).arg(click.index);
        // Both person clicks have index 0, so the series is what tells their lines apart.
        if (click.chart == personChart)
            line += QStringLiteral(" %1").arg(click.series);
        line += QStringLiteral(" rows %1 title %2")
                    .arg(opened->recordCount())
                    .arg(opened->request().title());
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
        if (!shotBase.isEmpty()) {
            QCoreApplication::processEvents();
            // The number counts pictures, not clicks: if bar 0 opens, bar 1 is not drawn and bar 2
            // opens, bar 2 is saved as view1.
            opened->grab().save(QStringLiteral("%1.view%2.png").arg(shotBase).arg(shot++), "PNG");
        }
    }
    return ok;
}
