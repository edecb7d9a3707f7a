#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <random>

class QWidget;
class QWindow;

// Test-only input for qvhost --monkey: a fixed number of seeded random key presses, mouse clicks
// and wheel turns, delivered through the windowing system's entry points as real input is, to
// whatever a user would meet: an open message box, dialog or menu first, the main window
// otherwise (and now and then the main window behind a box). A key's release comes with the next
// event, to the window the press went to or, when that is gone, to the main window, as the
// focus falls back there. Once the events are spent it closes what is still open with Escape,
// prints one summary line and ends the application.
class HostMonkey : public QObject {
public:
    HostMonkey(QWidget *mainWindow, std::uint32_t seed, int events);
    ~HostMonkey() override;

    void start();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleStep();
    void step();
    void finish();
    void releaseKey();
    void pressKey(QWindow *window, bool toBox);
    void click(QWidget *top);
    void turnWheel(QWidget *top);
    QWidget *topWidget() const;
    QPoint pointIn(QWidget *top);
    int pick(int count);

    QPointer<QWidget> m_mainWindow;  // Not owned.
    const std::uint32_t m_seed;
    std::mt19937 m_random;
    const int m_events;
    int m_sent = 0;
    int m_keys = 0;
    int m_clicks = 0;
    int m_wheels = 0;
    int m_boxesOpened = 0;
    int m_boxesClosed = 0;
    int m_closing = 0;  // Escapes sent after the events ran out
    bool m_reported = false;
    int m_timestamp = 0;  // the mouse's clock, in milliseconds
    QPointer<QWindow> m_keyWindow;
    int m_key = 0;
    Qt::KeyboardModifiers m_keyModifiers;
};
