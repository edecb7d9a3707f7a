#pragma once

#include <QPointer>

// An application-wide helper object of this library (an event filter, an idle updater). It is
// parented to the application so it goes with it; when the library is unloaded first, as a
// plug-in is, the object goes with the library, so the application never calls into unloaded
// code.
template <typename T>
class TLibraryOwned {
public:
    TLibraryOwned() = default;
    ~TLibraryOwned() { delete m_object.data(); }
    TLibraryOwned(const TLibraryOwned &) = delete;
    TLibraryOwned &operator=(const TLibraryOwned &) = delete;

    T *get() const { return m_object.data(); }
    void reset(T *object) { m_object = object; }

private:
    QPointer<T> m_object;
};
