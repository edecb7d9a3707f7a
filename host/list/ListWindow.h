#pragma once

#include <QMainWindow>
#include <memory>

#include "host/list/AccountSetList.h"

class TBaseListFrame;
class QLabel;
class QToolBar;

// qvlist's window: the account-set list frame with a toolbar of its commands, "批量复核" and
// "操作记录".
class ListWindow : public QMainWindow {
    Q_OBJECT
public:
    ListWindow(ListUser user, const QString &databaseText);
    ~ListWindow() override;

    TBaseListFrame *frame() const { return m_frame; }
    TAccountSetList &list() { return *m_list; }
    QToolBar *toolBar() const { return m_toolBar; }
    // "共 N 条 · 已选 M 条 · 已筛选", kept up to date by the frame.
    QLabel *countsLabel() const { return m_counts; }

private:
    TBaseListFrame *m_frame = nullptr;  // Owned (central widget).
    QToolBar *m_toolBar = nullptr;      // Owned (child).
    QLabel *m_counts = nullptr;         // Owned (child of the status bar).
    std::unique_ptr<TAccountSetList> m_list;
};
