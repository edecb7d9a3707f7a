#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

// No exception may travel back into Qt's event loop. Every override Qt calls (paint, input,
// slots, idle updates) runs its body through GuardEvent, which passes an error to the
// application's handler: by default a warning box shown once the event is over (a paint that
// fails repeatedly shows one box, not one per repaint). The host sets its own handler.
using ApplicationErrorHandler = std::function<void(const std::string &message)>;

// Replaces the handler; an empty function restores the default.
void SetApplicationErrorHandler(ApplicationErrorHandler handler);

// Reports the exception currently being handled (call from inside a catch block).
void HandleCurrentException() noexcept;

template <typename F>
void GuardEvent(F &&body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
        HandleCurrentException();
    }
}
