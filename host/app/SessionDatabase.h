#pragma once

// The database a qvhost session shows and the business service it installs on it.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/app/DemoDatabase.h"
#include "host/app/HostOptions.h"
#include "host/service/ServiceConnections.h"

class SqlBusinessService;

struct SessionDatabase {
    DatabaseSettings settings;
    QString text;                      // what the window and stdout say is shown
    std::optional<HostDatabase> file;  // set for a database file, which may get demo days
};

// The database --db names: a server's for a URL, else a file's, made for `businessDay` when it
// is new. Raises Exception.
SessionDatabase prepareSessionDatabase(const HostOptions &options, std::int32_t businessDay);

// The business service on a database with the catalogue beside the executable, installed as
// the gateway's service while the scope lives and removed before it goes, on every path out.
class BusinessServiceScope {
public:
    explicit BusinessServiceScope(const DatabaseSettings &settings);
    ~BusinessServiceScope();
    BusinessServiceScope(const BusinessServiceScope &) = delete;
    BusinessServiceScope &operator=(const BusinessServiceScope &) = delete;

private:
    std::unique_ptr<SqlBusinessService> m_service;
};
