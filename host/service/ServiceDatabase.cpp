#include "host/service/ServiceDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "host/service/DatabaseConnection.h"
#include "host/service/SessionRole.h"
#include "host/service/SqlErrorText.h"
#include "host/service/SqliteFile.h"
#include "platform/data/Exceptions.h"

namespace {

std::atomic<int> g_counter{0};

}  // namespace

ServiceDatabase::ServiceDatabase(const DatabaseSettings &settings, bool create)
    : m_settings(settings) {
    if (settings.kind() == DatabaseKind::Sqlite) {
        m_file = std::make_unique<SqliteFile>(settings.database, create);
        m_db = m_file->db();
        return;
    }
    m_name = QStringLiteral("qvservice.admin.%1").arg(g_counter.fetch_add(1));
    QString error;
    m_db = openDatabaseConnection(settings, m_name, SqliteOpenMode::ReadWrite, error);
    if (!m_db.isValid())
        throw Exception(error.toStdString());
    error = sessionRoleRefusal(m_db);
    if (!error.isEmpty()) {
        // The destructor does not run for a constructor that throws.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw Exception(error.toStdString());
    }
}

ServiceDatabase::~ServiceDatabase() {
    m_db = QSqlDatabase();
    m_file.reset();
    if (!m_name.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

void ServiceDatabase::exec(const QString &sql) {
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw Exception("执行 SQL 失败：" + describeSqlError(q.lastError(), m_settings.driver));
}

void ServiceDatabase::begin() {
    if (!m_db.transaction())
        throw Exception("无法开始事务：" + describeSqlError(m_db.lastError(), m_settings.driver));
}

void ServiceDatabase::commit() {
    if (!m_db.commit()) {
        const std::string text = describeSqlError(m_db.lastError(), m_settings.driver);
        m_db.rollback();
        throw Exception("无法提交事务：" + text);
    }
}
