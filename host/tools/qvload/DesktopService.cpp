/*
 * Routes each gateway call to the calling thread's own service through a thread-local pointer,
 * which a DesktopServiceScope sets and clears.
 */
#include "host/tools/qvload/DesktopService.h"

namespace {

thread_local SqlBusinessService *t_service = nullptr;

int refused(const std::string &method, std::string &error) {
    error = "本线程没有业务服务，无法执行业务方法 " + method;
    return -1;
}

}  // namespace

int PerDesktopService::call(const std::string &method, const std::string &param, std::string &reply,
                            std::string &error) {
    return t_service ? t_service->call(method, param, reply, error) : refused(method, error);
}

int PerDesktopService::invoke(const std::string &method, const BusinessRequest &request,
                              std::string &reply, std::string &error) {
    return t_service ? t_service->invoke(method, request, reply, error) : refused(method, error);
}

// Does nothing on a thread without a service, and an attach missed that way is not made up for
// when a scope begins later.
void PerDesktopService::threadAttach() {
    if (t_service)
        t_service->threadAttach();
}

void PerDesktopService::threadDetach() {
    if (t_service)
        t_service->threadDetach();
}

DesktopServiceScope::DesktopServiceScope(const ServiceCatalogue &catalogue,
                                         const DatabaseSettings &settings)
    : m_service(catalogue, settings) {
    t_service = &m_service;
}

// The body runs before m_service is destroyed, so the pointer never outlives the service.
DesktopServiceScope::~DesktopServiceScope() {
    t_service = nullptr;
}
