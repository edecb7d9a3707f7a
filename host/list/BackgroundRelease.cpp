/*
 * Passes shared references to one worker thread that drops them, so a costly last release happens
 * away from the caller. The queue, the stop flag and the thread's start are guarded by one mutex.
 */
#include "host/list/BackgroundRelease.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class Releaser {
public:
    ~Releaser() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }
    void add(std::shared_ptr<const void> object) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(object));
            // Started by the first object, so a process that releases nothing never gets a thread.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping alone does not end the loop: what is still queued is released first, and
            // the destructor's join waits for that.
            if (m_queue.empty())
                return;
            std::shared_ptr<const void> object = std::move(m_queue.front());
            m_queue.pop_front();
            // The release runs unlocked, otherwise add() would block its caller for as long as the
            // freeing takes.
            lock.unlock();
            object.reset();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<const void>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace

void releaseInBackground(std::shared_ptr<const void> object) {
    static Releaser releaser;
    if (object)
        releaser.add(std::move(object));
}
