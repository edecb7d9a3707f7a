#pragma once

// The business service behind the gateway: the methods of a catalogue run on a SQLite file (the
// embedded default) or a PostgreSQL database, one connection per thread. The host installs it
// with SetBusinessService and keeps it alive while calls may be made.

#include <memory>
#include <set>

#include "host/service/ChangeCache.h"
#include "host/service/NativeRead.h"
#include "host/service/ServiceCatalogue.h"
#include "host/service/ServiceConnections.h"
#include "hostapi/keloLib.h"

class SqlBusinessService : public IBusinessService {
public:
    SqlBusinessService(ServiceCatalogue catalogue, DatabaseSettings settings);
    ~SqlBusinessService() override;

    // The request text is read here as the gateway reads it, then run as invoke() runs it.
    int call(const std::string &method, const std::string &param, std::string &reply,
             std::string &error) override;
    // Below 0 with a Chinese error text for an unknown method, a missing or ill-typed
    // parameter, a database that cannot be opened, is locked past the busy timeout or lacks a
    // table; otherwise 0 with the reply rowset.
    int invoke(const std::string &method, const BusinessRequest &request, std::string &reply,
               std::string &error) override;
    void threadAttach() override;
    void threadDetach() override;

    const ServiceCatalogue &catalogue() const { return m_catalogue; }
    const ChangeCache &changes() const { return m_changes; }

private:
    int invokeOnce(const CatalogueMethod &m, const BusinessRequest &request, std::string &reply,
                   std::string &error);

    ServiceCatalogue m_catalogue;
    ServiceConnections m_connections;
    ChangeCache m_changes;  // the read methods refreshed by change
    ReplySizeHints m_replySizes;
    // Methods with a statement that may change the session's settings (SessionDefaults.h).
    std::set<const CatalogueMethod *> m_changesSession;
};
