#include "host/service/SqlBusinessService.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cstdint>
#include <string>
#include <vector>

#include "host/service/DatabaseBusy.h"
#include "host/service/NativeRead.h"
#include "host/service/RequestBinding.h"
#include "host/service/SessionDefaults.h"
#include "host/service/SqlErrorText.h"
#include "host/service/SqlReply.h"
#include "host/service/SqliteGuard.h"
#include "platform/data/Exceptions.h"

namespace {

struct Failure {
    std::string text;
};

// Another desktop changed the record first: the caller shows exactly this text.
struct Conflict {};

// A wait past a timeout: the caller shows exactly this text.
struct Busy {
    std::string text;
};

// PostgreSQL's serialization failure: in a repeatable-read transaction, the row it updates was
// changed by a transaction that committed after it began.
bool isSerializationFailure(const QSqlError &error, DatabaseKind kind) {
    return kind == DatabaseKind::Postgres && error.nativeErrorCode() == QLatin1String("40001");
}

// The transaction of a write method; on PostgreSQL also the read-only transaction of a read
// method. A read method on SQLite runs as it is: its connection is read-only. A write on
// PostgreSQL is repeatable read: a row another desktop changed since it began is refused, not
// overwritten, whatever the statement reads. SQLite runs one writer at a time. A read refreshed
// by change (`snapshot`) reads one snapshot with all its statements: repeatable read on
// PostgreSQL, a read transaction on SQLite.
//
// Every statement is bounded: on PostgreSQL the transaction's own lock and statement timeouts
// (SET LOCAL, so a transaction pooler keeps them to the transaction), on SQLite the busy
// timeout and the thread's deadline.
//
// A PostgreSQL read on the driver's library begins late: its transaction's statements go with
// the method's own and a COMMIT in one round trip (transactionStatements()), and the scope
// begins it itself only when that path declines (ensureBegun()). Where the session's defaults
// bound it (SessionDefaults.h), the statement runs alone (alone()); after a method whose
// statements may change those defaults, the scope sets them again.
//
// The PostgreSQL driver prepares a named statement and frees it when its query goes. Behind a
// transaction pooler that must happen inside the transaction: after it, the free lands on any
// server connection, and the statement stays on the one that prepared it, where the next
// process's statement of the same name is refused. A failed statement aborts the transaction,
// so a savepoint taken at the start lets abandon() bring it back to where the free works.
class StatementScope {
public:
    StatementScope(QSqlDatabase &db, const DatabaseSettings &settings, bool write, bool snapshot,
                   ReadDefaults defaults, bool keepsSession)
        : m_db(db),
          m_settings(settings),
          m_write(write),
          m_snapshot(snapshot),
          m_late(settings.kind() == DatabaseKind::Postgres && !write && !snapshot),
          m_defaults(defaults),
          m_keepsSession(keepsSession),
          m_deadline(settings.kind() == DatabaseKind::Sqlite ? statementTimeoutS(settings, write)
                                                             : 0) {
        if (!m_late)
            begin();
    }
    // Ends the transaction so far and begins another one of the same kind.
    void restart() {
        m_late = false;
        rollback();
        begin();
    }
    // The statements that begin a late transaction; empty once the scope has begun it.
    std::vector<std::string> transactionStatements() const {
        if (!m_late)
            return {};
        return {"BEGIN READ ONLY", "SET LOCAL lock_timeout = " + std::to_string(lockTimeoutMs()),
                "SET LOCAL statement_timeout = " + std::to_string(statementTimeoutMs())};
    }
    // Whether a late read may run as its one statement, bound by the session's defaults (when
    // the server still reports the session read-only).
    bool alone() const { return m_late && m_defaults != ReadDefaults::None && m_keepsSession; }
    // Begins a late transaction here: the driver's library did not run it.
    void ensureBegun() {
        if (m_late)
            restart();
    }
    ~StatementScope() {
        rollback();
        if (!m_keepsSession)
            restoreSessionDefaults(m_db, m_defaults);
    }
    void rollback() {
        if (m_open)
            m_db.rollback();
        m_open = false;
    }
    // Undoes the method's statement and keeps the transaction open for its free; on SQLite the
    // transaction ends at once, as a statement there is freed at any time.
    void abandon() {
        if (!m_open || m_settings.kind() == DatabaseKind::Sqlite)
            return rollback();
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT qv_method")))
            rollback();
    }
    void commit() {
        if (!m_open)
            return;
        m_open = false;
        if (!m_db.commit()) {
            const QSqlError error = m_db.lastError();
            m_db.rollback();
            fail(error, "提交事务失败：");
        }
    }
    // Raises what `error` of a statement in this scope means for the caller.
    [[noreturn]] void fail(const QSqlError &error, const char *lead) const {
        if (m_write && isSerializationFailure(error, m_settings.kind()))
            throw Conflict{};
        if (auto busy = databaseBusyText(error, m_settings, m_write))
            throw Busy{std::move(*busy)};
        throw Failure{std::string(lead ? lead : "") + describeSqlError(error, m_settings.driver)};
    }

private:
    void begin() {
        const bool sqlite = m_settings.kind() == DatabaseKind::Sqlite;
        if (sqlite && !m_write && !m_snapshot)
            return;
        if (!m_db.transaction())
            fail(m_db.lastError(), "无法开始事务：");
        m_open = true;
        if (!sqlite) {
            QSqlQuery q(m_db);
            // Where the service made the session read-only, a write says it writes.
            QString mode = QStringLiteral("READ ONLY");
            if (m_write && m_defaults == ReadDefaults::SetReadOnly)
                mode = QStringLiteral("ISOLATION LEVEL REPEATABLE READ, READ WRITE");
            else if (m_write)
                mode = QStringLiteral("ISOLATION LEVEL REPEATABLE READ");
            else if (m_snapshot)
                mode = QStringLiteral("ISOLATION LEVEL REPEATABLE READ, READ ONLY");
            if (!q.exec(QStringLiteral("SET TRANSACTION %1; SET LOCAL lock_timeout = %2; "
                                       "SET LOCAL statement_timeout = %3; SAVEPOINT qv_method")
                            .arg(mode)
                            .arg(lockTimeoutMs())
                            .arg(statementTimeoutMs()))) {
                // A throw from the constructor runs no destructor: the transaction ends here.
                const QSqlError error = q.lastError();
                rollback();
                fail(error, {});
            }
        }
    }

    int lockTimeoutMs() const { return qMax(1, m_settings.lockTimeoutMs); }
    std::int64_t statementTimeoutMs() const {
        return std::int64_t{statementTimeoutS(m_settings, m_write)} * 1000;
    }

    QSqlDatabase &m_db;
    const DatabaseSettings &m_settings;
    bool m_write;
    bool m_snapshot;
    bool m_late;
    ReadDefaults m_defaults;
    bool m_keepsSession;
    SqliteDeadline m_deadline;
    bool m_open = false;
};

// Every statement a method may run, refreshed by change or not.
template <typename Visit>
void forEachStatement(const CatalogueMethod &m, Visit visit) {
    const auto each = [&visit](const std::map<std::string, CatalogueStatement> &statements) {
        for (const auto &[driver, st] : statements)
            visit(st);
    };
    visit(m.statement);
    each(m.driverStatements);
    if (!m.changes)
        return;
    each(m.changes->touched);
    each(m.changes->rows);
    each(m.changes->all);
    if (const auto &members = m.changes->members) {
        each(members->groups);
        each(members->all);
        each(members->changed);
    }
}

// A read method's reply through the driver's own library; nullopt when that path does not
// serve it.
std::optional<std::string> readNative(QSqlDatabase &db, StatementScope &scope,
                                      const NativeReadContext &context, ReplySizeHints &hints) {
    try {
        auto text = readNatively(db, context);
        if (text)
            hints.record(context.method.name, text->size());
        return text;
    } catch (const NativeSqlError &e) {
        scope.rollback();
        scope.fail(e.error, e.lead);
    } catch (const NativeRequestError &e) {
        scope.rollback();
        throw Failure{e.text};
    } catch (...) {
        scope.rollback();
        throw;
    }
}

}  // namespace

SqlBusinessService::SqlBusinessService(ServiceCatalogue catalogue, DatabaseSettings settings)
    : m_catalogue(std::move(catalogue)), m_connections(std::move(settings)) {
    for (const std::string &name : m_catalogue.methodNames()) {
        const CatalogueMethod *m = m_catalogue.find(name);
        bool keeps = true;
        forEachStatement(*m, [&keeps](const CatalogueStatement &st) {
            keeps = keeps && keepsSessionSettings(st.sql);
        });
        if (!keeps)
            m_changesSession.insert(m);
    }
}

SqlBusinessService::~SqlBusinessService() = default;

int SqlBusinessService::call(const std::string &method, const std::string &param,
                             std::string &reply, std::string &error) {
    BusinessRequest request;
    std::string reason;
    if (!readBusinessRequest(param, request, &reason)) {
        error = "业务方法 " + method + " 的" + reason;
        return -1;
    }
    return invoke(method, request, reply, error);
}

int SqlBusinessService::invoke(const std::string &method, const BusinessRequest &request,
                               std::string &reply, std::string &error) {
    const CatalogueMethod *m = m_catalogue.find(method);
    if (!m) {
        error = "未知的业务方法：" + method;
        return -1;
    }
    const int result = invokeOnce(*m, request, reply, error);
    // A read whose server went away under it runs once more, on another one.
    if (result < 0 && m_connections.readConnectionLost())
        return invokeOnce(*m, request, reply, error);
    return result;
}

int SqlBusinessService::invokeOnce(const CatalogueMethod &method, const BusinessRequest &request,
                                   std::string &reply, std::string &error) {
    const CatalogueMethod *m = &method;
    const DatabaseSettings &settings = m_connections.settings();
    try {
        QString openError;
        const bool byChange = !m->write && m->changes && settings.refreshesByChange();
        bool separate = false;
        QSqlDatabase db = byChange && !m_changes.kept(*m, request)
                              ? m_connections.firstReadDatabase(*m, separate, openError)
                              : m_connections.database(*m, openError);
        if (!db.isValid() && openError == QString::fromUtf8(kNoPrimaryText))
            throw Busy{kNoPrimaryText};
        if (!db.isValid())
            throw Failure{openError.toStdString()};
        const CatalogueStatement &st = m->statementFor(db.driverName().toStdString());

        StatementScope scope(db, settings, m->write, byChange,
                             separate ? ReadDefaults::None : m_connections.readDefaults(),
                             !m_changesSession.contains(m));
        const ReplyLimits limits{settings.maxReplyRows, settings.maxReplyBytes};
        if (byChange) {
            std::optional<std::string> cached;
            try {
                cached = m_changes.reply(db, *m, request, limits, m_replySizes.expected(m->name),
                                         [&scope] { scope.restart(); });
            } catch (const SqlStepError &e) {
                scope.rollback();
                scope.fail(e.error, "读取结果失败：");
            }
            if (cached) {
                scope.commit();
                reply = std::move(*cached);
                return 0;
            }
        }
        std::optional<std::string> native;
        if (!m->write)
            native = readNative(db, scope,
                                {*m,
                                 st,
                                 request,
                                 limits,
                                 m_replySizes.expected(m->name),
                                 [&scope] { scope.restart(); },
                                 nullptr,
                                 {},
                                 scope.transactionStatements(),
                                 scope.alone()},
                                m_replySizes);
        std::string text;
        if (native) {
            text = std::move(*native);
        } else {
            scope.ensureBegun();
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // The query goes (and frees its statement) before the scope's rollback.
            try {
                // One row past the cap is enough to refuse the reply. A statement that cannot be
                // nested so (WITH ... DELETE) runs as it is, in a new transaction: the failed
                // one is aborted.
                const std::string limited = !m->write && settings.kind() == DatabaseKind::Postgres
                                                ? rowLimitedQuery(st.sql, settings.maxReplyRows + 1)
                                                : st.sql;
                bool prepared = query.prepare(QString::fromStdString(limited));
                if (!prepared && limited != st.sql) {
                    scope.restart();
                    prepared = query.prepare(QString::fromStdString(st.sql));
                }
                if (!prepared)
                    scope.fail(query.lastError(), {});
                std::string bindError;
                if (!bindRequest(query, *m, st, request, bindError))
                    throw Failure{bindError};
                if (!query.exec())
                    scope.fail(query.lastError(), {});
                // The expected state was gone: the scope rolls back whatever else ran.
                if (m->unchangedIsConflict && !query.isSelect() && query.numRowsAffected() == 0)
                    throw Conflict{};
                text = sqlResultToRowset(query, *m, limits);
            } catch (const SqlStepError &e) {
                scope.abandon();
                scope.fail(e.error, "读取结果失败：");
            } catch (...) {
                scope.abandon();
                throw;
            }
        }
        scope.commit();
        if (m->write)
            m_connections.committed(*m, db);
        reply = std::move(text);
        return 0;
    } catch (const Conflict &) {
        error = kRecordChangedText;
    } catch (const Busy &b) {
        error = b.text;
    } catch (const Failure &f) {
        error = f.text.rfind("业务方法 ", 0) == 0
                    ? f.text
                    : "业务方法 " + method.name + " 执行失败：" + f.text;
    } catch (const std::exception &e) {
        error = "业务方法 " + method.name + " 执行失败：" + e.what();
    }
    return -1;
}

void SqlBusinessService::threadAttach() {
    m_connections.attach();
}

void SqlBusinessService::threadDetach() {
    m_connections.detach();
}
