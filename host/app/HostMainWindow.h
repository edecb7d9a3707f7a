#pragma once

#include <QMainWindow>

class QLabel;

// The demo host's window: the progress view and the overview side by side, and a status bar
// naming the database and the last action a chart click asked for.
class HostMainWindow : public QMainWindow {
public:
    HostMainWindow();
    ~HostMainWindow() override;

    // The controls the module's frames are docked into.
    QWidget *progressSlot() const { return m_progressSlot; }
    QWidget *overviewSlot() const { return m_overviewSlot; }

    void setDatabaseText(const QString &text);
    void showAction(const QString &text);

private:
    QWidget *m_progressSlot;  // Owned: child widget.
    QWidget *m_overviewSlot;  // Owned: child widget.
    QLabel *m_database;       // Owned by the status bar.
};
