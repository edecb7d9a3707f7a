#include "module/GridColorSource.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <memory>
#include <new>

#include "context/HostColor.h"
#include "context/SharedSettings.h"
#include "listframe/GridColors.h"

namespace {

// The grid asks for its colours at every cell, and reading the block is a system call: the
// colours are read once per paint event and kept for the cells of that paint. A change of the
// host's colours therefore shows at the next repaint, as before.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            m_stale = true;
        return false;
    }
    bool m_stale = true;
};

PaintWatch *g_watch = nullptr;  // Owned; null when no application runs on this thread.
TGridColors g_colors;

TGridColors readColors() {
    const SharedSettingsBlock *block = SharedSettings();
    if (!block)
        return defaultGridColors();
    return {HostColorToQColor(block->GridBackColor), HostColorToQColor(block->GridAltBackColor),
            HostColorToQColor(block->GridSelBackColor),
            HostColorToQColor(block->GridPendingFontColor)};
}

TGridColors blockGridColors() {
    if (!g_watch)
        return readColors();
    if (g_watch->m_stale) {
        g_colors = readColors();
        g_watch->m_stale = false;
    }
    return g_colors;
}

}  // namespace

void InstallGridColorSource() noexcept {
    // An application's event filter sees only the events of its own thread's objects.
    QCoreApplication *app = QCoreApplication::instance();
    if (!g_watch && app && app->thread() == QThread::currentThread()) {
        try {
            auto watch = std::make_unique<PaintWatch>();
            app->installEventFilter(watch.get());
            g_watch = watch.release();
        } catch (const std::bad_alloc &) {
            // Without the watch the grid reads the block at every cell: slower, same colours.
        }
    }
    setGridColorSource(&blockGridColors);
}

void RemoveGridColorSource() noexcept {
    setGridColorSource(nullptr);
    // Gone before the module's code is: the filter's destructor takes it off the application.
    delete g_watch;
    g_watch = nullptr;
}
