#include "host/list/ListJob.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <exception>
#include <memory>

#include "hostapi/keloLib.h"

namespace {

int g_running = 0;  // jobs under way; user-interface thread only

}  // namespace

bool ListJobRunning() {
    return g_running > 0;
}

void RunListJob(const std::string &waitText, bool cancellable, QWidget *quiet,
                const std::function<void(TListJob &)> &work) {
    TListJob job;
    // Disabled while the job runs, enabled again on every path unless it went meanwhile.
    struct Running {
        QPointer<QWidget> quiet;
        bool wasEnabled;
        explicit Running(QWidget *widget)
            : quiet(widget), wasEnabled(widget && widget->isEnabled()) {
            ++g_running;
            if (quiet)
                quiet->setEnabled(false);
        }
        ~Running() {
            if (quiet && wasEnabled)
                quiet->setEnabled(true);
            --g_running;
        }
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;
    } running(quiet);
    std::exception_ptr failure;
    // The thread's end orders its writes before the reads after wait(); this states that order
    // where a thread sanitizer sees it (it does not see into Qt).
    std::atomic<bool> written{false};
    std::unique_ptr<QThread> thread(QThread::create([&job, &work, &failure, &written] {
        {
            const TGatewayThreadScope gateway;
            try {
                work(job);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        written.store(true, std::memory_order_release);
    }));
    QEventLoop loop;
    bool ended = false;
    QObject::connect(thread.get(), &QThread::finished, &loop, [&loop, &ended] {
        ended = true;
        loop.quit();
    });
    // The worker only stores its progress; the form is painted here, on its own thread.
    QTimer progress;
    progress.setInterval(50);
    QObject::connect(&progress, &QTimer::timeout, &loop,
                     [&job] { SetWaitFormProgress(job.done(), job.total()); });
    // Where the platform lets the wait form take the focus, the window that had it gets it back.
    struct Close {
        bool cancellable;
        QPointer<QWidget> active = QApplication::activeWindow();
        ~Close() {
            if (cancellable)
                SetWaitFormCancel({});
            CloseWaitForm();
            if (active && active->isVisible() && QApplication::activeWindow() != active)
                active->activateWindow();
        }
    } close{cancellable};
    ShowWaitForm(waitText);
    if (cancellable)
        SetWaitFormCancel([&job] { job.cancel(); });
    progress.start();
    thread->start();
    // Input reaches the window meanwhile: the list's commands refuse to start while one runs.
    if (!thread->isFinished())
        loop.exec();
    if (!ended && !thread->isFinished())
        job.cancel();  // the application is quitting: stop at the next safe point
    thread->wait();
    written.load(std::memory_order_acquire);
    if (failure)
        std::rethrow_exception(failure);
}
