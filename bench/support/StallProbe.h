#pragma once

// The longest gap between ticks of a precise timer on the user-interface thread between start()
// and stop(): how long the thread was kept from its events, the stall a person would feel.

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>

class StallProbe {
public:
    explicit StallProbe(int intervalMs = 2) {
        m_timer.setInterval(intervalMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        m_longest = 0;
        m_last = Clock::now();
        m_timer.start();
    }
    // The longest gap in milliseconds, the one up to this call included.
    double stop() {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    using Clock = std::chrono::steady_clock;
    void tick() {
        const auto now = Clock::now();
        m_longest =
            std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }
    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0;
};
