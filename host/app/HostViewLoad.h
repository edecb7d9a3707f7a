#pragma once

#include <QThread>
#include <atomic>
#include <string>

#include "platform/data/Recordset.h"

// One background load of a host view: the business method on the thread's own gateway
// attachment and the reply read into a recordset, both off the user-interface thread. Its
// results are taken on the user-interface thread once it has finished.
class HostViewLoad : public QThread {
public:
    // `sort`: the order the view will give the rows (TBaseListFrame::ReloadSort), made here so
    // that the hand-over has none to make.
    HostViewLoad(std::string method, std::string param, std::string sort, std::uint64_t generation);

    // The load is no longer wanted (its view went or the host ends): the reply is not read.
    void cancel() noexcept { m_cancelled.store(true, std::memory_order_relaxed); }

    // After finished(), on the user-interface thread.
    RecordsetPtr takeRows() { return std::move(m_rows); }
    const std::string &error() const { return m_error; }
    std::uint64_t generation() const { return m_generation; }

protected:
    void run() override;

private:
    const std::string m_method;
    const std::string m_param;
    const std::string m_sort;
    const std::uint64_t m_generation;
    std::atomic<bool> m_cancelled{false};
    RecordsetPtr m_rows;
    std::string m_error;
};
