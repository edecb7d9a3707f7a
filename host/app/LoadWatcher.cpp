/*
 * Collects the results of several frames: each gets its own relay, which carries the frame's
 * identity into applied(), since the signal passes only a flag.
 */
#include "host/app/LoadWatcher.h"

FrameLoadRelay::FrameLoadRelay(std::function<void(bool)> onApplied, QObject *parent)
    : QObject(parent), m_onApplied(std::move(onApplied)) {}

void FrameLoadRelay::applied(bool ok) {
    m_onApplied(ok);
}

LoadWatcher::LoadWatcher(std::function<void(bool)> done, QObject *parent)
    : QObject(parent), m_done(std::move(done)) {}

bool LoadWatcher::watch(QObject *frame) {
    auto *relay = new FrameLoadRelay([this, frame](bool ok) { applied(frame, ok); }, this);
    if (!connect(frame, SIGNAL(backgroundLoadApplied(bool)), relay, SLOT(applied(bool)))) {
        delete relay;
        return false;
    }
    m_pending.append(frame);
    return true;
}

void LoadWatcher::applied(QObject *frame, bool ok) {
    // The signals of a frame's later loads find no entry in m_pending and change nothing.
    if (m_finished || !m_pending.removeOne(frame))
        return;
    m_allOk = m_allOk && ok;
    if (m_pending.isEmpty()) {
        m_finished = true;
        m_done(m_allOk);
    }
}
