#include "host/service/SqlBusinessService.h"

#include <QSqlError>
#include <QSqlQuery>
#include <charconv>

#include "host/service/SqlErrorText.h"
#include "host/service/SqlReply.h"
#include "platform/data/Exceptions.h"

namespace {

struct Failure {
    std::string text;
};

// Another desktop changed the record first: the caller shows exactly this text.
struct Conflict {};

// PostgreSQL's serialization failure: in a repeatable-read transaction, the row it updates was
// changed by a transaction that committed after it began.
bool isSerializationFailure(const QSqlError &error, const QString &driver) {
    return driver == QLatin1String("QPSQL") && error.nativeErrorCode() == QLatin1String("40001");
}

QVariant bindValue(const std::string &method, const CatalogueParam &param,
                   const std::string *text) {
    if (!text) {
        if (!param.optional)
            throw Failure{"业务方法 " + method + " 缺少参数 " + param.name};
        return {};
    }
    switch (param.type) {
        case ParamType::Integer: {
            std::int64_t value = 0;
            const char *end = text->data() + text->size();
            const auto result = std::from_chars(text->data(), end, value);
            if (result.ec != std::errc() || result.ptr != end || text->empty())
                throw Failure{"业务方法 " + method + " 的参数 " + param.name + " 不是整数：“" +
                              text->substr(0, 60) + "”"};
            return QVariant::fromValue<qlonglong>(value);
        }
        case ParamType::Float: {
            double value = 0;
            const char *end = text->data() + text->size();
            const auto result = std::from_chars(text->data(), end, value);
            if (result.ec != std::errc() || result.ptr != end || text->empty())
                throw Failure{"业务方法 " + method + " 的参数 " + param.name + " 不是数值：“" +
                              text->substr(0, 60) + "”"};
            return value;
        }
        case ParamType::Text:
            return QString::fromStdString(*text);
    }
    return {};
}

// The transaction of a write method; on PostgreSQL also the read-only transaction of a read
// method. A read method on SQLite runs as it is: its connection is read-only. A write on
// PostgreSQL is repeatable read: a row another desktop changed since it began is refused, not
// overwritten, whatever the statement reads. SQLite runs one writer at a time.
class StatementScope {
public:
    StatementScope(QSqlDatabase &db, bool write) : m_db(db) {
        const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
        if (sqlite && !write)
            return;
        if (!m_db.transaction())
            throw Failure{"无法开始事务：" + describeSqlError(m_db.lastError(), m_db.driverName())};
        m_open = true;
        if (!sqlite) {
            QSqlQuery q(m_db);
            if (!q.exec(write ? QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")
                              : QStringLiteral("SET TRANSACTION READ ONLY")))
                throw Failure{describeSqlError(q.lastError(), m_db.driverName())};
        }
    }
    ~StatementScope() { rollback(); }
    void rollback() {
        if (m_open)
            m_db.rollback();
        m_open = false;
    }
    void commit() {
        if (!m_open)
            return;
        m_open = false;
        if (!m_db.commit()) {
            const std::string text = describeSqlError(m_db.lastError(), m_db.driverName());
            m_db.rollback();
            throw Failure{"提交事务失败：" + text};
        }
    }

private:
    QSqlDatabase &m_db;
    bool m_open = false;
};

}  // namespace

SqlBusinessService::SqlBusinessService(ServiceCatalogue catalogue, DatabaseSettings settings)
    : m_catalogue(std::move(catalogue)), m_connections(std::move(settings)) {}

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
    try {
        QString openError;
        QSqlDatabase db = m_connections.database(m->write, openError);
        if (!db.isValid())
            throw Failure{openError.toStdString()};
        const CatalogueStatement &st = m->statementFor(db.driverName().toStdString());

        StatementScope scope(db, m->write);
        std::string text;
        {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // A failed statement aborts a PostgreSQL transaction, and a prepared statement is
            // freed only outside it: the rollback comes before the query goes.
            try {
                if (!query.prepare(QString::fromStdString(st.sql)))
                    throw Failure{describeSqlError(query.lastError(), db.driverName())};
                for (const std::string &name : st.placeholders)
                    query.bindValue(QString::fromStdString(":" + name),
                                    bindValue(method, *m->param(name), request.find(name)));
                if (!query.exec()) {
                    if (m->write && isSerializationFailure(query.lastError(), db.driverName()))
                        throw Conflict{};
                    throw Failure{describeSqlError(query.lastError(), db.driverName())};
                }
                // The expected state was gone: the scope rolls back whatever else ran.
                if (m->unchangedIsConflict && !query.isSelect() && query.numRowsAffected() == 0)
                    throw Conflict{};
                text = sqlResultToRowset(query, *m);
            } catch (...) {
                scope.rollback();
                throw;
            }
        }
        scope.commit();
        reply = std::move(text);
        return 0;
    } catch (const Conflict &) {
        error = kRecordChangedText;
    } catch (const Failure &f) {
        error = f.text.rfind("业务方法 ", 0) == 0 ? f.text
                                                  : "业务方法 " + method + " 执行失败：" + f.text;
    } catch (const std::exception &e) {
        error = "业务方法 " + method + " 执行失败：" + e.what();
    }
    return -1;
}

void SqlBusinessService::threadAttach() {
    m_connections.attach();
}

void SqlBusinessService::threadDetach() {
    m_connections.detach();
}
