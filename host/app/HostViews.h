#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "host/app/HostViewRequest.h"

class HostViewLoad;
class HostViewWindow;
class QWidget;

// The host's views behind the charts: one window per list asked for, opened by a chart click
// and brought forward when the same list is asked for again. Their background loads run here,
// so the host can end them before its business service goes.
class HostViews : public QObject {
    Q_OBJECT

public:
    // The windows are made over `owner` (not owned; it outlives this object).
    explicit HostViews(QWidget *owner);
    // Waits for the loads still running, then closes every window.
    ~HostViews() override;

    // The view of `request`: a new window that starts loading, or the open one brought forward
    // (a hidden one is shown and loads again).
    HostViewWindow *open(const HostViewRequest &request);
    // The open view of that list, or nullptr.
    HostViewWindow *find(const HostViewRequest &request) const;
    std::vector<HostViewWindow *> windows() const;

    // Starts a background load for `window`.
    void load(HostViewWindow *window);

signals:
    void opened(HostViewWindow *window);

private:
    QPointer<QWidget> m_owner;
    std::vector<QPointer<HostViewWindow>> m_windows;
    std::vector<HostViewLoad *> m_loads;  // Owned: running or awaiting their hand-over.
    std::uint64_t m_generation = 0;
};
