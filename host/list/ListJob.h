#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// What a job on qvlist's worker shares with the user-interface thread: the user's cancel and
// the progress the wait form shows.
class TListJob {
public:
    bool cancelled() const noexcept { return m_cancelled.load(std::memory_order_relaxed); }
    void cancel() noexcept { m_cancelled.store(true, std::memory_order_relaxed); }
    void setProgress(std::int64_t done, std::int64_t total) noexcept {
        m_done.store(done, std::memory_order_relaxed);
        m_total.store(total, std::memory_order_relaxed);
    }
    std::int64_t done() const noexcept { return m_done.load(std::memory_order_relaxed); }
    std::int64_t total() const noexcept { return m_total.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::int64_t> m_done{0};
    std::atomic<std::int64_t> m_total{0};
};

// Runs `work` on a thread of its own, attached to the gateway (its database connections are
// that thread's), while the user-interface thread keeps its event loop turning: the window
// repaints and moves, the wait form shows `waitText`, the progress and, when `cancellable`, a
// "取消" button that sets the job's cancel; `quiet` (not owned, may be null) takes no input
// meanwhile. Returns once `work` has ended, whatever happened meanwhile (an application that
// quits cancels the job and still waits for it, so no statement is left running). An exception
// `work` raises is raised here. One job at a time: a command that comes in while one runs asks
// ListJobRunning() and does nothing.
void RunListJob(const std::string &waitText, bool cancellable, QWidget *quiet,
                const std::function<void(TListJob &)> &work);
bool ListJobRunning();
