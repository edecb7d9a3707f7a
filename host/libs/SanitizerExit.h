#pragma once

// Detached QThreads (background loads, qvlist's jobs) that finished just before the end may still
// be in their thread-exit cleanup, releasing Qt's per-thread data after LeakSanitizer has stopped
// watching that thread; the leak check at exit would count that data as lost. Under
// AddressSanitizer the end waits the moment such threads need; otherwise this does nothing.

#include <chrono>
#include <thread>

inline void LetFinishedThreadsExit() {
#if defined(__SANITIZE_ADDRESS__)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
#endif
}
