#include "host/service/ChangeCache.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <chrono>

#include "host/service/ChangeCacheMembers.h"
#include "host/service/ChangeCacheRows.h"
#include "host/service/ChangeTracking.h"
#include "host/service/NativeRead.h"
#include "host/service/RequestBinding.h"
#include "hostapi/core/RowsetXml.h"
#include "platform/data/Exceptions.h"

namespace {

// A full re-read is cheaper past this many touched keys (and a quarter of the rows).
constexpr std::size_t kMaxTouchedKeys = 4096;

// The native path does not serve a statement: the refresh starts again on Qt Sql.
struct Declined {};

const CatalogueStatement &forDriver(const std::map<std::string, CatalogueStatement> &statements,
                                    const QString &driver) {
    const auto it = statements.find(driver.toStdString());
    return it == statements.end() ? statements.at({}) : it->second;
}

// The cache's own parameters of a statement.
std::vector<std::pair<std::string, RequestValue>> ownValues(const CatalogueStatement &st,
                                                            qlonglong since,
                                                            const std::string *keys) {
    std::vector<std::pair<std::string, RequestValue>> own;
    for (const std::string &p : st.placeholders) {
        RequestValue v;
        if (p == CatalogueChanges::kSince) {
            v.kind = RequestValue::Kind::Integer;
            v.integer = since;
        } else if (p == CatalogueChanges::kKeys && keys) {
            v.kind = RequestValue::Kind::Text;
            v.text = keys;
        } else if (p != CatalogueChanges::kKeys) {
            continue;
        }
        own.emplace_back(p, v);
    }
    return own;
}

// Binds the method's parameters from the request and the cache's own ones (Qt Sql).
void prepare(QSqlQuery &query, const CatalogueMethod &method, const CatalogueStatement &st,
             const std::string &sql, const BusinessRequest &request, qlonglong since,
             const std::string *keys) {
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromStdString(sql)))
        throw SqlStepError{query.lastError()};
    CatalogueStatement own = st;
    std::erase_if(own.placeholders, [](const std::string &p) {
        return p == CatalogueChanges::kSince || p == CatalogueChanges::kKeys;
    });
    std::string error;
    if (!bindRequest(query, method, own, request, error))
        throw KeyedRowsUnusable{};
    for (const auto &[name, v] : ownValues(st, since, keys)) {
        const QString placeholder = QLatin1Char(':') + QString::fromStdString(name);
        if (v.kind == RequestValue::Kind::Integer)
            query.bindValue(placeholder, QVariant::fromValue<qlonglong>(v.integer));
        else
            query.bindValue(placeholder, QString::fromStdString(v.text ? *v.text : ""));
    }
    if (!query.exec())
        throw SqlStepError{query.lastError()};
}

void endOfRows(const QSqlQuery &query) {
    if (query.lastError().type() != QSqlError::NoError)
        throw SqlStepError{query.lastError()};
}

// A Qt Sql value as the native path gives it to an observer; `text` holds a text's bytes.
NativeValue nativeValue(const QVariant &value, std::string &text) {
    NativeValue out;
    if (value.isNull())
        return out;
    out.null = false;
    bool integral = false;
    const qlonglong n = value.toLongLong(&integral);
    const int type = value.metaType().id();
    if (integral && type != QMetaType::QString && type != QMetaType::QByteArray) {
        out.integral = true;
        out.integer = n;
        return out;
    }
    text = value.toString().toStdString();
    out.text = text;
    return out;
}

// The rows of an executed query, as the native path reads them (Qt Sql).
KeyedRows qtKeyedRows(QSqlQuery &query, const CatalogueMethod &method, const ReplyLimits &limits) {
    const QSqlRecord record = query.record();
    std::vector<std::string> names;
    for (int i = 0; i < record.count(); ++i)
        names.push_back(record.fieldName(i).toStdString());
    std::vector<bool> hidden(names.size());
    KeyedRowsReader reader(method);
    const std::vector<std::size_t> watched = reader.columns(names, hidden);
    std::vector<RsField> fields;
    std::vector<int> shown;  // result column of each field
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (hidden[i])
            continue;
        RsField f = *method.column(names[i]);
        f.name = names[i];
        fields.push_back(std::move(f));
        shown.push_back(static_cast<int>(i));
    }
    RowsetXmlWriter writer(fields);
    std::vector<Variant> values(fields.size());
    std::vector<NativeValue> seen(watched.size());
    std::vector<std::string> texts(watched.size());
    std::int64_t rows = 0;
    while (query.next()) {
        if (++rows > limits.rows)
            throw KeyedRowsUnusable{};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            auto v = sqlValueToVariant(query.value(shown[i]), fields[i].type);
            if (!v)
                throw KeyedRowsUnusable{};
            values[i] = std::move(*v);
        }
        const std::size_t begin = writer.size();
        writer.addRow(values.data(), values.size());
        if (static_cast<std::int64_t>(writer.size()) > limits.bytes)
            throw KeyedRowsUnusable{};
        for (std::size_t i = 0; i < watched.size(); ++i)
            seen[i] = nativeValue(query.value(static_cast<int>(watched[i])), texts[i]);
        reader.row(seen.data(), begin, writer.size());
    }
    endOfRows(query);
    reader.rowsEnd(writer.size());
    return reader.finish(writer.finish());
}

// Sees the keys a <touched> statement gives, in its first column; none is written.
class TouchedReader : public NativeRowObserver {
public:
    TouchedReader(bool keyed, TouchedKeys &keys, bool &any)
        : m_keyed(keyed), m_keys(keys), m_any(any) {}
    std::vector<std::size_t> columns(const std::vector<std::string> &names,
                                     std::vector<bool> &hidden) override {
        std::fill(hidden.begin(), hidden.end(), true);
        return names.empty() ? std::vector<std::size_t>{} : std::vector<std::size_t>{0};
    }
    void row(const NativeValue *values, std::size_t, std::size_t) override {
        m_any = true;
        if (m_keyed)
            m_keys.add(values[0]);
    }
    void rowsEnd(std::size_t) override {}

private:
    bool m_keyed;
    TouchedKeys &m_keys;
    bool &m_any;
};

}  // namespace

struct ChangeCache::Reading {
    QSqlDatabase &db;
    const CatalogueMethod &method;
    const BusinessRequest &request;
    const ReplyLimits &limits;
    std::size_t expectedBytes;
    const std::function<void()> &restart;
};

namespace {

// A statement's reply on the native path, `observer` seeing its rows; raises Declined where
// that path does not serve it, KeyedRowsUnusable where the full read must answer.
std::string readNative(QSqlDatabase &db, NativeReadContext context) {
    try {
        auto text = readNatively(db, context);
        if (!text)
            throw Declined{};
        return std::move(*text);
    } catch (const NativeSqlError &e) {
        throw SqlStepError{e.error};
    } catch (const NativeRequestError &) {
        throw KeyedRowsUnusable{};
    } catch (const Exception &) {
        // Past the limits, or a value that does not fit: the full read says so.
        throw KeyedRowsUnusable{};
    }
}

}  // namespace

struct ChangeCache::Entry {
    std::mutex mutex;
    bool filled = false;
    qlonglong since = 0;                          // the horizon of the snapshot the answer reflects
    std::chrono::steady_clock::time_point taken;  // before that snapshot was taken
    // The reply as last written, shared by the callers until the rows change; a method kept
    // whole has no places.
    KeyedRows keyed;
    // An aggregate's members, where it is counted by them; none until the first full read.
    std::unique_ptr<MemberCounts> counts;
    bool membersUnusable = false;  // counted by its <touched> and <rows> instead

    void clear() {
        filled = false;
        keyed = {};
        counts.reset();
    }
    // The reply; null past `limits`.
    std::shared_ptr<const std::string> reply(const ReplyLimits &limits) {
        // The limits as the full read applies them: the document before its tail.
        if (static_cast<std::int64_t>(keyed.places.size()) > limits.rows ||
            static_cast<std::int64_t>(keyed.rowsEnd) > limits.bytes) {
            clear();
            return nullptr;
        }
        return keyed.text;
    }
};

std::size_t ChangeCache::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

std::size_t ChangeCache::memberBytes() const {
    std::lock_guard lock(m_mutex);
    std::size_t bytes = 0;
    for (const auto &[key, kept] : m_entries) {
        std::lock_guard entryLock(kept.first->mutex);
        if (kept.first->counts)
            bytes += kept.first->counts->memberBytes();
    }
    return bytes;
}

std::string ChangeCache::entryKey(const CatalogueMethod &method, const BusinessRequest &request) {
    std::string key = method.name + '\n';
    for (const CatalogueParam &p : method.params) {
        const std::string *value = request.find(p.name);
        if (value) {
            key += '=';
            key += *value;
        }
        key += '\n';
    }
    return key;
}

bool ChangeCache::kept(const CatalogueMethod &method, const BusinessRequest &request) const {
    std::shared_ptr<Entry> e;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(entryKey(method, request));
        if (it == m_entries.end())
            return false;
        e = it->second.first;
    }
    // Being read by another thread: this call waits for that read and is then a refresh.
    const std::unique_lock lock(e->mutex, std::try_to_lock);
    return !lock.owns_lock() || e->filled;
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
                                              const ReplyLimits &limits, std::size_t expectedBytes,
                                              const std::function<void()> &restart) {
    // Copied outside the entry's lock: the other callers do not wait for it.
    const std::shared_ptr<const std::string> text =
        written({db, method, request, limits, expectedBytes, restart});
    if (!text)
        return std::nullopt;
    return *text;
}

namespace {

// The horizon of the transaction's snapshot, which this first statement takes. A statement of
// no parameters runs unprepared, leaving no named statement behind.
qlonglong snapshotHorizon(QSqlDatabase &db) {
    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(snapshotHorizonQuery(databaseKind(db.driverName())))))
        throw SqlStepError{q.lastError()};
    if (!q.next())
        throw SqlStepError{q.lastError()};
    return q.value(0).toLongLong();
}

}  // namespace

std::shared_ptr<const std::string> ChangeCache::written(const Reading &r) {
    const CatalogueMethod &method = r.method;
    const CatalogueChanges &changes = *method.changes;
    const std::shared_ptr<Entry> e = entry(entryKey(method, r.request));
    const auto arrived = std::chrono::steady_clock::now();
    std::lock_guard lock(e->mutex);
    // Another thread's refresh, of a snapshot taken after this call came, answers it too: many
    // desktops of one service wait for one refresh, not each for its own.
    if (e->filled && e->taken > arrived)
        return e->reply(r.limits);
    const QString driver = r.db.driverName();
    const bool postgres = databaseKind(driver) == DatabaseKind::Postgres;
    const bool keyed = !changes.key.empty();
    const auto context = [&](const CatalogueStatement &st, NativeRowObserver *observer,
                             const std::string *keys, std::size_t expected) {
        return NativeReadContext{method,   st,        r.request, r.limits,
                                 expected, r.restart, observer,  ownValues(st, e->since, keys)};
    };
    // Each step builds its rows aside: the entry changes only once all are read.
    const auto refreshKeyed = [&](bool native) {
        bool full = !e->filled;
        TouchedKeys touched;
        if (!full) {
            const CatalogueStatement &st = forDriver(changes.touched, driver);
            bool any = false;
            if (native) {
                TouchedReader reader(keyed, touched, any);
                readNative(r.db, context(st, &reader, nullptr, 0));
            } else {
                QSqlQuery q(r.db);
                prepare(q, method, st, st.sql, r.request, e->since, nullptr);
                std::string text;
                while (q.next()) {
                    any = true;
                    if (!keyed)
                        break;
                    touched.add(nativeValue(q.value(0), text));
                }
                if (keyed)
                    endOfRows(q);
            }
            full = (any && !keyed) || (touched.size() > kMaxTouchedKeys &&
                                       touched.size() > e->keyed.places.size() / 4);
        }

        std::optional<KeyedRows> now;
        if (full) {
            const CatalogueStatement &st = changes.all.empty()
                                               ? method.statementFor(driver.toStdString())
                                               : forDriver(changes.all, driver);
            const std::size_t expected = e->keyed.text ? e->keyed.text->size() : r.expectedBytes;
            if (native) {
                KeyedRowsReader reader(method);
                std::string text =
                    readNative(r.db, context(st, keyed ? &reader : nullptr, nullptr, expected));
                if (keyed) {
                    now = reader.finish(std::move(text));
                } else {
                    now.emplace();
                    now->text = keptText(std::move(text));
                }
            } else {
                QSqlQuery q(r.db);
                // The row cap before the rows reach the host, as the full read puts it.
                const std::string sql =
                    postgres ? rowLimitedQuery(st.sql, r.limits.rows + 1) : st.sql;
                prepare(q, method, st, sql, r.request, 0, nullptr);
                if (keyed) {
                    now = qtKeyedRows(q, method, r.limits);
                } else {
                    try {
                        now.emplace();
                        now->text = keptText(sqlResultToRowset(q, method, r.limits));
                    } catch (const Exception &) {
                        throw KeyedRowsUnusable{};
                    }
                }
            }
        } else if (touched.size() > 0) {
            const std::string keys = touched.json();
            const CatalogueStatement &st = forDriver(changes.rows, driver);
            KeyedRows read;
            if (native) {
                KeyedRowsReader reader(method);
                std::string text = readNative(r.db, context(st, &reader, &keys, 0));
                read = reader.finish(std::move(text));
            } else {
                QSqlQuery q(r.db);
                prepare(q, method, st, st.sql, r.request, 0, &keys);
                read = qtKeyedRows(q, method, r.limits);
            }
            now = mergeKeyedRows(e->keyed, touched, read);
        }
        if (now)
            e->keyed = std::move(*now);
    };
    // An aggregate counted by its members: the changed ones move the sums, in place (a failed
    // read clears the entry below); a change of the groups, or the first read, reads every
    // group and member.
    const auto refreshMembers = [&] {
        const CatalogueMembers &members = *changes.members;
        if (e->filled && e->counts) {
            MemberCounts &counts = *e->counts;
            auto packed = members.packed.find(driver.toStdString());
            if (packed == members.packed.end())
                packed = members.packed.find({});
            if (packed != members.packed.end())
                readNative(r.db, context(packed->second, &counts.packedReader(), nullptr, 0));
            if (packed != members.packed.end() && counts.packedRead())
                ++m_packedRefreshes;
            else
                readNative(r.db, context(forDriver(members.changed, driver),
                                         &counts.membersReader(), nullptr, 0));
            if (!counts.stale()) {
                TouchedKeys moved;
                KeyedRows rows = counts.changedRows(moved);
                if (moved.size() > 0)
                    e->keyed = mergeKeyedRows(e->keyed, moved, rows);
                return;
            }
        }
        auto counts = std::make_unique<MemberCounts>(method);
        readNative(r.db,
                   context(forDriver(members.groups, driver), &counts->groupsReader(), nullptr, 0));
        readNative(r.db,
                   context(forDriver(members.all, driver), &counts->membersReader(), nullptr, 0));
        e->keyed = counts->written();
        e->counts = std::move(counts);
    };
    const auto refresh = [&](bool native) {
        const auto taken = std::chrono::steady_clock::now();
        const qlonglong horizon = snapshotHorizon(r.db);
        if (native && changes.members && !e->membersUnusable) {
            refreshMembers();
        } else {
            e->counts.reset();  // they would miss this refresh's changes
            refreshKeyed(native);
        }
        e->since = horizon;
        e->taken = taken;
        e->filled = true;
    };
    bool native = true;
    try {
        while (true) {
            try {
                refresh(native);
                break;
            } catch (const Declined &) {
                // The transaction was begun afresh where a statement had run: its snapshot too.
                native = false;
            } catch (const MembersUnusable &) {
                e->membersUnusable = true;
                e->clear();
                r.restart();
            }
        }
    } catch (const KeyedRowsUnusable &) {
        e->clear();
        // A native read left early may have left the transaction aborted (PostgreSQL).
        r.restart();
        return nullptr;
    } catch (...) {
        // Whatever was merged so far stays consistent only with the snapshot it came from.
        e->clear();
        throw;
    }
    return e->reply(r.limits);
}
