#include "host/service/ChangeCache.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <tuple>
#include <unordered_map>

#include "host/service/ChangeTracking.h"
#include "host/service/RequestBinding.h"
#include "hostapi/core/RowsetXml.h"
#include "platform/data/AsciiFold.h"

namespace {

// A full re-read is cheaper past this many touched keys (and a quarter of the rows).
constexpr std::size_t kMaxTouchedKeys = 4096;

struct Unusable {};  // the full read answers instead

const CatalogueStatement &forDriver(const std::map<std::string, CatalogueStatement> &statements,
                                    const QString &driver) {
    const auto it = statements.find(driver.toStdString());
    return it == statements.end() ? statements.at({}) : it->second;
}

// Binds the method's parameters from the request and the cache's own ones.
void prepare(QSqlQuery &query, const CatalogueMethod &method, const CatalogueStatement &st,
             const std::string &sql, const BusinessRequest &request, const QVariant &since,
             const QString &keys) {
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromStdString(sql)))
        throw SqlStepError{query.lastError()};
    CatalogueStatement own = st;
    std::erase_if(own.placeholders, [](const std::string &p) {
        return p == CatalogueChanges::kSince || p == CatalogueChanges::kKeys;
    });
    std::string error;
    if (!bindRequest(query, method, own, request, error))
        throw Unusable{};
    for (const std::string &p : st.placeholders) {
        if (p == CatalogueChanges::kSince)
            query.bindValue(QStringLiteral(":Since"), since);
        else if (p == CatalogueChanges::kKeys)
            query.bindValue(QStringLiteral(":Keys"), keys);
    }
    if (!query.exec())
        throw SqlStepError{query.lastError()};
}

void endOfRows(const QSqlQuery &query) {
    if (query.lastError().type() != QSqlError::NoError)
        throw SqlStepError{query.lastError()};
}

// A key as an element of the JSON array :Keys: a number, or a string for a text key.
std::string jsonKey(const QVariant &value) {
    bool integral = false;
    const qlonglong n = value.toLongLong(&integral);
    const int type = value.metaType().id();
    if (integral && type != QMetaType::QString && type != QMetaType::QByteArray)
        return std::to_string(n);
    std::string out = "\"";
    for (const char c : value.toString().toStdString()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// Where a row stands in the reply: its order value, then an integer key's value (a text key
// needs an order of its own), then the key.
using RowPlace = std::tuple<std::int64_t, std::int64_t, std::string>;

// Rows as the reply writes them: the document before the rows, each row's text in reply order,
// and after the rows.
struct KeyedRows {
    std::string head;
    std::string tail;
    std::map<RowPlace, std::string> rows;
    std::unordered_map<std::string, RowPlace> placeOf;  // by key
    std::size_t bytes = 0;                              // of the rows' texts

    void erase(const std::string &key) {
        const auto at = placeOf.find(key);
        if (at == placeOf.end())
            return;
        const auto row = rows.find(at->second);
        bytes -= row->second.size();
        rows.erase(row);
        placeOf.erase(at);
    }
    void put(RowPlace place, std::string text) {
        const std::string key = std::get<2>(place);
        erase(key);
        bytes += text.size();
        placeOf[key] = place;
        rows[std::move(place)] = std::move(text);
    }
};

KeyedRows readKeyedRows(QSqlQuery &query, const CatalogueMethod &method,
                        const ReplyLimits &limits) {
    const CatalogueChanges &changes = *method.changes;
    const QSqlRecord record = query.record();
    std::vector<RsField> fields;
    std::vector<int> shown;  // result column of each field
    int keyColumn = -1;
    int orderColumn = -1;
    for (int i = 0; i < record.count(); ++i) {
        const std::string name = record.fieldName(i).toStdString();
        if (equalsIgnoringAsciiCase(name, changes.key))
            keyColumn = i;
        if (!changes.order.empty() && equalsIgnoringAsciiCase(name, changes.order))
            orderColumn = i;
        const RsField *declared = method.column(name);
        if (!declared) {
            if (i == keyColumn || i == orderColumn)
                continue;      // read, not sent
            throw Unusable{};  // typed from the result by the full read alone
        }
        RsField f = *declared;
        f.name = name;
        fields.push_back(std::move(f));
        shown.push_back(i);
    }
    if (keyColumn < 0 || (!changes.order.empty() && orderColumn < 0))
        throw Unusable{};
    if (orderColumn < 0)
        orderColumn = keyColumn;
    RowsetXmlWriter writer(fields);
    const std::size_t head = writer.size();
    struct End {
        RowPlace place;
        std::size_t end;  // of its row's text
    };
    std::vector<End> ends;
    std::vector<Variant> values(fields.size());
    while (query.next()) {
        if (static_cast<std::int64_t>(ends.size()) >= limits.rows)
            throw Unusable{};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            auto v = sqlValueToVariant(query.value(shown[i]), fields[i].type);
            if (!v)
                throw Unusable{};
            values[i] = std::move(*v);
        }
        writer.addRow(values.data(), values.size());
        if (static_cast<std::int64_t>(writer.size()) > limits.bytes)
            throw Unusable{};
        const QVariant key = query.value(keyColumn);
        ends.push_back({{query.value(orderColumn).toLongLong(), key.toLongLong(), jsonKey(key)},
                        writer.size()});
    }
    endOfRows(query);
    std::string text = writer.finish();
    KeyedRows out;
    out.head = text.substr(0, head);
    std::size_t start = head;
    for (const End &e : ends) {
        out.put(e.place, text.substr(start, e.end - start));
        start = e.end;
    }
    out.tail = text.substr(start);
    return out;
}

}  // namespace

struct ChangeCache::Entry {
    std::mutex mutex;
    bool filled = false;
    qlonglong since = 0;                          // the horizon of the snapshot the answer reflects
    std::chrono::steady_clock::time_point taken;  // before that snapshot was taken
    KeyedRows keyed;
    // The reply as last written, shared by the callers until the rows change; a method kept
    // whole has only this.
    std::shared_ptr<const std::string> written;

    void clear() {
        filled = false;
        keyed = {};
        written.reset();
    }
    // The reply from memory; null past `limits`.
    std::shared_ptr<const std::string> reply(const ReplyLimits &limits) {
        if (written)
            return written;
        // The limits as the full read applies them: the document before its tail.
        if (static_cast<std::int64_t>(keyed.rows.size()) > limits.rows ||
            static_cast<std::int64_t>(keyed.head.size() + keyed.bytes) > limits.bytes) {
            clear();
            return nullptr;
        }
        auto out = std::make_shared<std::string>();
        out->reserve(keyed.head.size() + keyed.bytes + keyed.tail.size());
        *out += keyed.head;
        for (const auto &[at, text] : keyed.rows)
            *out += text;
        *out += keyed.tail;
        written = std::move(out);
        return written;
    }
};

std::size_t ChangeCache::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

std::shared_ptr<ChangeCache::Entry> ChangeCache::entry(const std::string &key) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        m_recent.splice(m_recent.begin(), m_recent, it->second.second);
        return it->second.first;
    }
    const std::string method = key.substr(0, key.find('\n'));
    std::size_t same = 0;
    for (auto it = m_recent.begin(); it != m_recent.end();) {
        const bool ofMethod = it->compare(0, method.size() + 1, method + '\n') == 0;
        if (ofMethod && ++same >= kParameterSets) {
            m_entries.erase(*it);
            it = m_recent.erase(it);
        } else {
            ++it;
        }
    }
    m_recent.push_front(key);
    auto made = std::make_shared<Entry>();
    m_entries.emplace(key, std::make_pair(made, m_recent.begin()));
    return made;
}

std::optional<std::string> ChangeCache::reply(QSqlDatabase &db, const CatalogueMethod &method,
                                              const BusinessRequest &request,
                                              const ReplyLimits &limits) {
    // Copied outside the entry's lock: the other callers do not wait for it.
    const std::shared_ptr<const std::string> text = written(db, method, request, limits);
    if (!text)
        return std::nullopt;
    return *text;
}

std::shared_ptr<const std::string> ChangeCache::written(QSqlDatabase &db,
                                                        const CatalogueMethod &method,
                                                        const BusinessRequest &request,
                                                        const ReplyLimits &limits) {
    const CatalogueChanges &changes = *method.changes;
    std::string key = method.name + '\n';
    for (const CatalogueParam &p : method.params) {
        const std::string *value = request.find(p.name);
        if (value) {
            key += '=';
            key += *value;
        }
        key += '\n';
    }
    const std::shared_ptr<Entry> e = entry(key);
    const auto arrived = std::chrono::steady_clock::now();
    std::lock_guard lock(e->mutex);
    // Another thread's refresh, of a snapshot taken after this call came, answers it too: many
    // desktops of one service wait for one refresh, not each for its own.
    if (e->filled && e->taken > arrived)
        return e->reply(limits);
    const QString driver = db.driverName();
    try {
        const auto taken = std::chrono::steady_clock::now();
        QSqlQuery horizonQuery(db);
        if (!horizonQuery.exec(QString::fromLatin1(snapshotHorizonQuery(databaseKind(driver)))))
            throw SqlStepError{horizonQuery.lastError()};
        if (!horizonQuery.next())
            throw SqlStepError{horizonQuery.lastError()};
        const qlonglong horizon = horizonQuery.value(0).toLongLong();

        bool full = !e->filled;
        std::set<std::string> touched;  // as jsonKey() writes them
        if (!full) {
            const CatalogueStatement &st = forDriver(changes.touched, driver);
            QSqlQuery q(db);
            prepare(q, method, st, st.sql, request, e->since, {});
            while (q.next()) {
                if (changes.key.empty()) {
                    full = true;
                    break;
                }
                touched.insert(jsonKey(q.value(0)));
            }
            if (!full)
                endOfRows(q);
            full = full ||
                   (touched.size() > kMaxTouchedKeys && touched.size() > e->keyed.rows.size() / 4);
        }

        if (full) {
            const CatalogueStatement &st = changes.all.empty()
                                               ? method.statementFor(driver.toStdString())
                                               : forDriver(changes.all, driver);
            QSqlQuery q(db);
            // The row cap before the rows reach the host, as the full read puts it.
            const std::string sql = databaseKind(driver) == DatabaseKind::Postgres
                                        ? rowLimitedQuery(st.sql, limits.rows + 1)
                                        : st.sql;
            prepare(q, method, st, sql, request, {}, {});
            e->written.reset();
            if (changes.key.empty())
                e->written =
                    std::make_shared<const std::string>(sqlResultToRowset(q, method, limits));
            else
                e->keyed = readKeyedRows(q, method, limits);
        } else if (!touched.empty()) {
            std::string keys = "[";
            for (const std::string &k : touched) {
                if (keys.size() > 1)
                    keys += ',';
                keys += k;
            }
            keys += "]";
            const CatalogueStatement &st = forDriver(changes.rows, driver);
            QSqlQuery q(db);
            prepare(q, method, st, st.sql, request, {}, QString::fromStdString(keys));
            KeyedRows now = readKeyedRows(q, method, limits);
            if (!e->keyed.rows.empty() && now.head != e->keyed.head && !now.rows.empty())
                throw Unusable{};
            e->written.reset();
            for (const std::string &k : touched)
                e->keyed.erase(k);
            for (auto &[place, text] : now.rows)
                e->keyed.put(place, std::move(text));
        }
        e->since = horizon;
        e->taken = taken;
        e->filled = true;
    } catch (const Unusable &) {
        e->clear();
        return nullptr;
    } catch (...) {
        // Whatever was merged so far stays consistent only with the snapshot it came from.
        e->clear();
        throw;
    }
    return e->reply(limits);
}
