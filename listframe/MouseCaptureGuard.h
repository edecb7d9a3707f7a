#pragma once

#include <QWidget>

// Holds the mouse for a scope, so no other control takes a click while the handler works, and
// gives it back on every path. A hidden widget cannot hold the mouse; it is left alone.
class TMouseCaptureGuard {
public:
    explicit TMouseCaptureGuard(QWidget *widget)
        : m_widget(widget && widget->isVisible() ? widget : nullptr) {
        if (m_widget)
            m_widget->grabMouse();
    }
    ~TMouseCaptureGuard() {
        if (m_widget)
            m_widget->releaseMouse();
    }
    TMouseCaptureGuard(const TMouseCaptureGuard &) = delete;
    TMouseCaptureGuard &operator=(const TMouseCaptureGuard &) = delete;

private:
    QWidget *m_widget;  // Not owned.
};
