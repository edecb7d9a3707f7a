#pragma once

#include <QCursor>
#include <QGuiApplication>

// Shows the hourglass for a scope and gives back the cursor that was shown before, on every path.
class TScreenCursorGuard {
public:
    TScreenCursorGuard() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TScreenCursorGuard() { QGuiApplication::restoreOverrideCursor(); }
    TScreenCursorGuard(const TScreenCursorGuard &) = delete;
    TScreenCursorGuard &operator=(const TScreenCursorGuard &) = delete;
};
