/*
 * Keeps at most one window for each list key and runs the loads those windows ask for. A click
 * arrives in open(), whose reload() goes through the window's frame and back into load(); the
 * finished thread then hands its rows to the window on this object's thread. The windows are held
 * by QPointer because they can go by themselves, while each load belongs to m_loads until its
 * hand-over.
 */
#include "host/app/HostViews.h"

#include <algorithm>

#include "host/app/HostViewLoad.h"
#include "host/app/HostViewWindow.h"
#include "listframe/BaseListFrame.h"

HostViews::HostViews(QWidget *owner) : m_owner(owner) {}

HostViews::~HostViews() {
    // All loads are cancelled before the first wait, so they wind down side by side rather than
    // one after another.
    for (HostViewLoad *load : m_loads)
        load->cancel();
    for (HostViewLoad *load : m_loads)
        load->wait();
    // Windows before loads: a hand-over still queued for a window goes with it.
    for (const QPointer<HostViewWindow> &window : m_windows)
        delete window.data();
    for (HostViewLoad *load : m_loads)
        delete load;
}

HostViewWindow *HostViews::find(const HostViewRequest &request) const {
    const QString key = request.key();
    for (const QPointer<HostViewWindow> &window : m_windows) {
        if (window && window->request().key() == key)
            return window;
    }
    return nullptr;
}

std::vector<HostViewWindow *> HostViews::windows() const {
    std::vector<HostViewWindow *> result;
    for (const QPointer<HostViewWindow> &window : m_windows) {
        if (window)
            result.push_back(window);
    }
    return result;
}

HostViewWindow *HostViews::open(const HostViewRequest &request) {
    if (HostViewWindow *window = find(request)) {
        if (window->isHidden()) {
            window->show();
            window->reload();
        }
        window->raise();
        window->activateWindow();
        return window;
    }
    auto *window = new HostViewWindow(this, request, m_owner);
    m_windows.emplace_back(window);
    window->show();
    window->reload();
    emit opened(window);
    return window;
}

void HostViews::load(HostViewWindow *window) {
    const std::uint64_t generation = ++m_generation;
    // The request and the sort are read here because the worker must not touch a widget.
    auto *load = new HostViewLoad(window->request().method(), window->request().param(),
                                  window->frame()->ReloadSort(), generation);
    m_loads.push_back(load);
    QPointer<HostViewWindow> target(window);
    // Queued to this thread when the load ends; the window may have gone meanwhile.
    connect(load, &QThread::finished, this, [this, load, target] {
        // Taken off the list before deleteLater, so the destructor cannot delete the same load
        // again.
        m_loads.erase(std::remove(m_loads.begin(), m_loads.end(), load), m_loads.end());
        RecordsetPtr rows = load->takeRows();
        const QString error = QString::fromStdString(load->error());
        const std::uint64_t done = load->generation();
        load->deleteLater();
        if (target)
            target->loadFinished(done, std::move(rows), error);
    });
    window->loadStarted(generation);
    load->start();
}
