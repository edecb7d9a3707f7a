#pragma once

#include <QDateTime>
#include <QWidget>
#include <cstdint>

#include "host/app/HostViewRequest.h"
#include "platform/data/ADODataSet.h"

class HostViews;
class QLabel;
class QProgressBar;
class TBaseListFrame;

// A host view: the account sets of one stage or one person's bar, in a list frame with
// title-click sort, the column menu, the condition filter and multi-selection. It opens at once
// and loads in the background (a busy mark meanwhile); its refresh command loads again the same
// way and keeps the current record, the selection and the top row where they are still there.
class HostViewWindow : public QWidget {
    Q_OBJECT

public:
    // `views` (not owned) runs the loads and outlives the window.
    HostViewWindow(HostViews *views, HostViewRequest request, QWidget *parent);
    ~HostViewWindow() override;

    const HostViewRequest &request() const { return m_request; }
    TBaseListFrame *frame() const { return m_frame; }
    bool loading() const { return m_pendingLoads > 0; }
    // The rows the last successful load brought; -1 before one.
    std::int64_t recordCount() const;

    // Asks for a background load; the newest one asked for is what the view shows.
    void reload();

    // HostViews' hand-over of a finished load, on the user-interface thread.
    void loadStarted(std::uint64_t generation);
    void loadFinished(std::uint64_t generation, RecordsetPtr rows, const QString &error);

signals:
    // A load's result has been applied (ok) or its failure shown.
    void loadApplied(bool ok);

private:
    void configureFrame();
    void refresh(TDataSet *&dataSet);
    void showStatus();

    HostViews *m_views;  // Not owned.
    HostViewRequest m_request;
    TBaseListFrame *m_frame = nullptr;  // Owned: child widget.
    QLabel *m_title = nullptr;          // Owned: child widget.
    QLabel *m_status = nullptr;         // Owned: child widget.
    QLabel *m_counts = nullptr;         // Owned: child widget.
    QProgressBar *m_busy = nullptr;     // Owned: child widget.
    TADODataSet m_data;
    RecordsetPtr m_arrived;  // a finished load's rows until the frame's refresh binds them
    std::uint64_t m_newest = 0;
    int m_pendingLoads = 0;
    QDateTime m_loadedAt;
    QString m_error;
};
