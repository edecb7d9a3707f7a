#include "host/service/ServiceConnections.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>

namespace {

std::atomic<std::uint64_t> g_nextId{1};

// Thread ids are reused after a thread ends; this token never is.
std::uint64_t threadToken() {
    thread_local const std::uint64_t token = g_nextId.fetch_add(1);
    return token;
}

}  // namespace

ServiceConnections::ServiceConnections(DatabaseSettings settings)
    : m_settings(std::move(settings)), m_id(g_nextId.fetch_add(1)) {}

ServiceConnections::~ServiceConnections() {
    std::lock_guard lock(m_mutex);
    for (const auto &[token, entry] : m_threads) {
        if (!entry.open)
            continue;
        // Another thread's connection may not be touched from here, only unregistered.
        if (token == threadToken())
            drop(entry.name);
        else
            QSqlDatabase::removeDatabase(entry.name);
    }
}

void ServiceConnections::attach() {
    std::lock_guard lock(m_mutex);
    ThreadEntry &entry = m_threads[threadToken()];
    ++entry.attachments;
}

void ServiceConnections::detach() {
    std::lock_guard lock(m_mutex);
    const auto it = m_threads.find(threadToken());
    if (it == m_threads.end() || --it->second.attachments > 0)
        return;
    if (it->second.open)
        drop(it->second.name);
    m_threads.erase(it);
}

QSqlDatabase ServiceConnections::database(QString &error) {
    const std::uint64_t token = threadToken();
    std::unique_lock lock(m_mutex);
    ThreadEntry &entry = m_threads[token];
    if (entry.name.isEmpty())
        entry.name = QStringLiteral("qvservice.%1.%2").arg(m_id).arg(token);
    if (entry.open) {
        QSqlDatabase db = QSqlDatabase::database(entry.name, false);
        if (db.isOpen())
            return db;
        entry.open = false;
        drop(entry.name);
    }
    const QString name = entry.name;
    lock.unlock();
    // Opening may wait on a locked file: not under the lock other threads need.
    QSqlDatabase db = open(name, error);
    lock.lock();
    if (db.isValid())
        m_threads[token].open = true;
    return db;
}

QSqlDatabase ServiceConnections::open(const QString &name, QString &error) {
    const DatabaseSettings &s = m_settings;
    const bool sqlite = s.driver == QLatin1String("QSQLITE");
    if (sqlite) {
        const QFileInfo file(s.database);
        if (s.database.isEmpty() || !file.exists() || !file.isFile()) {
            error = QStringLiteral("数据库文件不存在：%1").arg(s.database);
            return {};
        }
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, name);
        if (!db.isValid()) {
            error = QStringLiteral("数据库驱动 %1 不可用").arg(s.driver);
        } else if (sqlite) {
            // mode=rw: a file that vanished since the check above is not created anew.
            QUrl uri = QUrl::fromLocalFile(QFileInfo(s.database).absoluteFilePath());
            db.setDatabaseName(uri.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
            db.setConnectOptions(
                QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(s.busyTimeoutMs));
        } else {
            db.setDatabaseName(s.database);
            db.setHostName(s.host);
            if (s.port > 0)
                db.setPort(s.port);
            db.setUserName(s.user);
            db.setPassword(s.password);
        }
        if (db.isValid() && !db.open())
            error = QStringLiteral("无法打开数据库 %1：%2").arg(s.database, db.lastError().text());
        if (db.isOpen() && sqlite) {
            // SQLite opens any file lazily; reading the schema shows whether it is a database.
            // Connections start read-only; a write method lifts this for its own statement.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) ||
                !probe.exec(QStringLiteral("PRAGMA query_only = 1")))
                error = QStringLiteral("无法打开数据库 %1：%2")
                            .arg(s.database, probe.lastError().text());
        }
        if (error.isEmpty())
            return db;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return {};
}

void ServiceConnections::drop(const QString &name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
