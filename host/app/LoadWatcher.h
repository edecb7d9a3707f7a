#pragma once

#include <QObject>
#include <functional>

// Passes one frame's backgroundLoadApplied(bool) on to a function. The signal is connected by name:
// the host does not link the frames.
class FrameLoadRelay : public QObject {
    Q_OBJECT

public:
    FrameLoadRelay(std::function<void(bool)> onApplied, QObject *parent);

public slots:
    void applied(bool ok);

private:
    std::function<void(bool)> m_onApplied;
};

// Waits for the background load's hand-over of each watched frame, then calls `done` once with
// whether every one succeeded.
class LoadWatcher : public QObject {
public:
    explicit LoadWatcher(std::function<void(bool)> done, QObject *parent = nullptr);

    // False when the frame has no backgroundLoadApplied(bool) signal.
    bool watch(QObject *frame);

private:
    void applied(QObject *frame, bool ok);

    std::function<void(bool)> m_done;
    QList<QObject *> m_pending;
    bool m_allOk = true;
    bool m_finished = false;
};
