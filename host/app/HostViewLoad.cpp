/*
 * Runs one business call on a worker thread and turns its reply into a sorted recordset. After
 * run() ends, either the rows or an error text is set, or neither when the load was cancelled in
 * time.
 */
#include "host/app/HostViewLoad.h"

#include <QCoreApplication>

#include "hostapi/keloLib.h"

HostViewLoad::HostViewLoad(std::string method, std::string param, std::string sort,
                           std::uint64_t generation)
    : m_method(std::move(method)),
      m_param(std::move(param)),
      m_sort(std::move(sort)),
      m_generation(generation) {}

void HostViewLoad::run() {
    const TGatewayThreadScope gateway;
    Variant reply;
    std::string error;
    if (BussinessMethod(m_method, m_param, reply, error) < 0) {
        m_error = error.empty()
                      ? QCoreApplication::translate("HostViewLoad", "业务方法 %1 执行失败")
                            .arg(QString::fromStdString(m_method))
                            .toStdString()
                      : error;
        return;
    }
    // A cancel does not interrupt the call itself, it only spares the parsing and sorting after
    // it. Relaxed order is enough because the flag guards no other data.
    if (m_cancelled.load(std::memory_order_relaxed))
        return;
    std::string reason;
    m_rows = XmlToRecordSet(reply.takeString(), &reason);
    if (!m_rows) {
        m_error = QCoreApplication::translate("HostViewLoad", "业务方法 %1 的返回无法读取：%2")
                      .arg(QString::fromStdString(m_method), QString::fromStdString(reason))
                      .toStdString();
        return;
    }
    if (m_sort.empty() || m_cancelled.load(std::memory_order_relaxed))
        return;
    try {
        m_rows->setSort(m_sort);
    } catch (const std::exception &) {
        // Rows this sort does not fit (a field gone): the view's own sort says so, as before.
    }
}
