#include <QCoreApplication>
#include <mutex>
#include <shared_mutex>

#include "hostapi/keloLib.h"

namespace {

// Calls hold the lock shared for their whole run, so removing or replacing the provider waits
// until no call uses the old one any more: the host may destroy it as soon as the setter
// returns.
struct ProviderSlot {
    std::shared_mutex mutex;
    IBusinessService *service = nullptr;  // Not owned.
    std::uint64_t generation = 1;
};

ProviderSlot &slot() {
    static ProviderSlot instance;
    return instance;
}

std::string describeFailure(const std::string &method, const QString &what) {
    return QCoreApplication::translate("Gateway", "业务方法 %1 执行出错：%2")
        .arg(QString::fromStdString(method), what)
        .toStdString();
}

}  // namespace

IBusinessService::~IBusinessService() = default;

void SetBusinessService(IBusinessService *service) {
    ProviderSlot &s = slot();
    std::unique_lock lock(s.mutex);
    s.service = service;
    ++s.generation;
}

int BussinessMethod(const std::string &method, const std::string &param, Variant &reply,
                    std::string &error) {
    try {
        BusinessRequest request;
        std::string reason;
        if (!readBusinessRequest(param, request, &reason)) {
            error = QCoreApplication::translate("Gateway", "业务方法 %1 的%2")
                        .arg(QString::fromStdString(method), QString::fromStdString(reason))
                        .toStdString();
            return -1;
        }
        ProviderSlot &s = slot();
        std::shared_lock lock(s.mutex);
        if (!s.service) {
            error = QCoreApplication::translate("Gateway", "业务服务未启动，无法执行业务方法 %1")
                        .arg(QString::fromStdString(method))
                        .toStdString();
            return -1;
        }
        std::string replyText;
        std::string providerError;
        const int result = s.service->invoke(method, request, replyText, providerError);
        lock.unlock();
        if (result < 0) {
            error = std::move(providerError);
            return result;
        }
        // A reply may be hundreds of megabytes: handed on, not copied.
        reply = Variant(std::move(replyText));
        return result;
    } catch (const std::exception &e) {
        error = describeFailure(method, QString::fromUtf8(e.what()));
    } catch (...) {
        error = describeFailure(method, QCoreApplication::translate("Gateway", "未知异常"));
    }
    return -1;
}

TGatewayThreadScope::TGatewayThreadScope() {
    ProviderSlot &s = slot();
    std::shared_lock lock(s.mutex);
    if (!s.service)
        return;
    try {
        s.service->threadAttach();
        m_generation = s.generation;
    } catch (...) {
        // The thread then works without its own attachment; its calls report their errors.
    }
}

TGatewayThreadScope::~TGatewayThreadScope() {
    if (m_generation == 0)
        return;
    ProviderSlot &s = slot();
    std::shared_lock lock(s.mutex);
    if (!s.service || s.generation != m_generation)
        return;
    try {
        s.service->threadDetach();
    } catch (...) {
    }
}
