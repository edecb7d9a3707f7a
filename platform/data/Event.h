#pragma once

#include <functional>
#include <utility>

// A single-target event, the platform's "method pointer": at most one handler, bound to an
// owner object, so that code can ask whether an event belongs to a given object (as a saved
// popup handler must be told apart from the frame's own). Calling an unassigned event returns a
// default value; callers test assigned() where the unassigned case means "do nothing".
template <typename Signature>
class TEvent;

template <typename R, typename... Args>
class TEvent<R(Args...)> {
public:
    TEvent() = default;
    TEvent(std::nullptr_t) {}

    template <typename Owner, typename F>
    TEvent(Owner *owner, F &&handler) : m_owner(owner), m_handler(std::forward<F>(handler)) {}

    // Binds a member function: TEvent(frame, &TFrame::OpenException).
    template <typename Owner, typename Ret, typename... MArgs>
    TEvent(Owner *owner, Ret (Owner::*method)(MArgs...))
        : m_owner(owner), m_handler([owner, method](Args... args) -> R {
              return (owner->*method)(std::forward<Args>(args)...);
          }) {}

    bool assigned() const noexcept { return static_cast<bool>(m_handler); }
    explicit operator bool() const noexcept { return assigned(); }
    const void *owner() const noexcept { return m_owner; }
    bool belongsTo(const void *object) const noexcept { return assigned() && m_owner == object; }
    void clear() noexcept {
        m_owner = nullptr;
        m_handler = nullptr;
    }

    R operator()(Args... args) const {
        if (!m_handler) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return m_handler(std::forward<Args>(args)...);
    }

private:
    const void *m_owner = nullptr;
    std::function<R(Args...)> m_handler;
};
