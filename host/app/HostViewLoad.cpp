#include "host/app/HostViewLoad.h"

#include "hostapi/keloLib.h"

HostViewLoad::HostViewLoad(std::string method, std::string param, std::uint64_t generation)
    : m_method(std::move(method)), m_param(std::move(param)), m_generation(generation) {}

void HostViewLoad::run() {
    const TGatewayThreadScope gateway;
    Variant reply;
    std::string error;
    if (BussinessMethod(m_method, m_param, reply, error) < 0) {
        m_error = error.empty() ? "业务方法 " + m_method + " 执行失败" : error;
        return;
    }
    if (m_cancelled.load(std::memory_order_relaxed))
        return;
    std::string reason;
    m_rows = XmlToRecordSet(reply.takeString(), &reason);
    if (!m_rows)
        m_error = "业务方法 " + m_method + " 的返回无法读取：" + reason;
}
