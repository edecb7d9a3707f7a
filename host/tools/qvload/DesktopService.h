#pragma once

// A business service for each simulated desktop, as each real desktop is a process with one of
// its own: its own connections and its own refresh cache, so that one desktop's refresh never
// answers another's. The gateway holds one provider per process; the one qvload installs passes
// each call to the calling thread's own service.

#include "host/service/SqlBusinessService.h"
#include "hostapi/keloLib.h"

// The provider qvload installs. A thread without a DesktopServiceScope is refused.
class PerDesktopService : public IBusinessService {
public:
    int call(const std::string &method, const std::string &param, std::string &reply,
             std::string &error) override;
    int invoke(const std::string &method, const BusinessRequest &request, std::string &reply,
               std::string &error) override;
    void threadAttach() override;
    void threadDetach() override;
};

// The calling thread's own service while the scope lives. Made before the thread's
// TGatewayThreadScope, ended after it.
class DesktopServiceScope {
public:
    DesktopServiceScope(const ServiceCatalogue &catalogue, const DatabaseSettings &settings);
    ~DesktopServiceScope();
    DesktopServiceScope(const DesktopServiceScope &) = delete;
    DesktopServiceScope &operator=(const DesktopServiceScope &) = delete;

private:
    SqlBusinessService m_service;
};
