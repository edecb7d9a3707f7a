#pragma once

// Refresh by change: for a read method whose catalogue entry has <changes>, the service keeps,
// per parameter set, the rows of its last answer and the horizon of the snapshot they reflect
// (ChangeTracking.h). A refresh asks for the keys touched since that horizon; when there are
// none that one query is all it costs, otherwise it reads those rows alone and writes the reply
// anew in one pass, the untouched rows copied run by run and the re-read ones put at their
// places (a touched key whose row is not read back is gone): the same bytes as a full read of
// the same snapshot. The reply is kept once, with a place per row (ChangeCacheRows.h). A method
// without a key is kept whole and read again in full when anything it depends on changed.
//
// Its statements run on the driver's own library as the native read path's do (NativeRead.h),
// on PostgreSQL as unnamed statements; where that path declines, on Qt Sql.
//
// It runs inside the caller's transaction, which must be one snapshot for all its statements
// (repeatable read on PostgreSQL, a read transaction on SQLite) and must take that snapshot
// only with the first statement run here. Thread-safe: each entry is refreshed by one thread
// at a time; at most kParameterSets entries per method are kept, the least recently used go.

#include <QSqlDatabase>
#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/service/ServiceCatalogue.h"
#include "host/service/SqlReply.h"
#include "hostapi/core/BusinessRequest.h"

class ChangeCache {
public:
    static constexpr std::size_t kParameterSets = 4;

    // The reply (a copy of the kept one: the caller's interface takes a string of its own), or
    // nullopt when the full read must give it (its parameters do not bind, a column is not
    // declared, the answer is past `limits`, a value does not fit): that read reports it as
    // usual, in a transaction begun afresh by `restart`, which also ends one whose snapshot a
    // declining native read left behind. `expectedBytes` reserves a first full read's reply.
    // Raises SqlStepError when a statement fails.
    std::optional<std::string> reply(QSqlDatabase &db, const CatalogueMethod &method,
                                     const BusinessRequest &request, const ReplyLimits &limits,
                                     std::size_t expectedBytes,
                                     const std::function<void()> &restart);

    // Whether an answer of `method` for `request` is kept: a reply() now is a refresh, not a
    // first full read.
    bool kept(const CatalogueMethod &method, const BusinessRequest &request) const;

    // Kept entries, for tests of the bound.
    std::size_t entries() const;
    // Bytes of the members kept for aggregates counted by them (ChangeCacheMembers.h); 0 when
    // none is.
    std::size_t memberBytes() const;
    // Refreshes of such an aggregate that read its changed members packed (<packed>).
    std::size_t packedRefreshes() const { return m_packedRefreshes; }

private:
    struct Entry;
    static std::string entryKey(const CatalogueMethod &method, const BusinessRequest &request);
    std::shared_ptr<Entry> entry(const std::string &key);
    struct Reading;
    std::shared_ptr<const std::string> written(const Reading &r);

    std::atomic<std::size_t> m_packedRefreshes{0};
    mutable std::mutex m_mutex;       // the maps below, not the entries' contents
    std::list<std::string> m_recent;  // most recent first
    std::map<std::string, std::pair<std::shared_ptr<Entry>, std::list<std::string>::iterator>>
        m_entries;
};
