#include "host/service/SqliteStatements.h"

#include <sqlite3.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// More than the catalogue's read methods with their variants of refresh by change.
constexpr std::size_t kPerConnection = 48;

struct Kept {
    std::string sql;
    sqlite3_stmt *statement;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<sqlite3 *, std::vector<Kept>> kept;
};

// Never destroyed: Qt Sql closes the connections it still has while the program ends.
Registry &registry() {
    static Registry *r = new Registry;
    return *r;
}

void finalizeAll(sqlite3 *db) {
    std::vector<Kept> kept;
    {
        Registry &r = registry();
        const std::lock_guard lock(r.mutex);
        const auto it = r.kept.find(db);
        if (it == r.kept.end())
            return;
        kept = std::move(it->second);
        r.kept.erase(it);
    }
    for (const Kept &k : kept)
        sqlite3_finalize(k.statement);
}

// Called as the connection begins to close, before it checks for statements still open.
int onTrace(unsigned type, void *, void *db, void *) {
    if (type == SQLITE_TRACE_CLOSE)
        finalizeAll(static_cast<sqlite3 *>(db));
    return 0;
}

}  // namespace

sqlite3_stmt *takeKeptStatement(sqlite3 *db, const std::string &sql, std::string *key) {
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    const auto it = r.kept.find(db);
    if (it == r.kept.end())
        return nullptr;
    std::vector<Kept> &kept = it->second;
    for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
        if (k->sql == sql) {
            sqlite3_stmt *statement = k->statement;
            if (key)
                *key = std::move(k->sql);
            kept.erase(std::next(k).base());
            return statement;
        }
    }
    return nullptr;
}

void keepStatement(sqlite3 *db, std::string sql, sqlite3_stmt *statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    sqlite3_stmt *dropped = nullptr;
    {
        Registry &r = registry();
        const std::lock_guard lock(r.mutex);
        auto [it, added] = r.kept.try_emplace(db);
        if (added && sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, onTrace, nullptr) != SQLITE_OK) {
            // Without word of the close the statements would keep the connection from closing.
            r.kept.erase(it);
            dropped = statement;
        } else {
            std::vector<Kept> &kept = it->second;
            if (kept.size() == kPerConnection) {
                dropped = kept.front().statement;
                kept.erase(kept.begin());
            }
            kept.push_back({std::move(sql), statement});
        }
    }
    if (dropped)
        sqlite3_finalize(dropped);
}

std::size_t keptStatementCount(sqlite3 *db) {
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    const auto it = r.kept.find(db);
    return it == r.kept.end() ? 0 : it->second.size();
}
