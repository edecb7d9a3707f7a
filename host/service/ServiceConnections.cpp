#include "host/service/ServiceConnections.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "host/service/LocalFileName.h"
#include "host/service/SqlErrorText.h"
#include "host/service/SqliteGuard.h"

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
        if (token == threadToken()) {
            drop(entry.name);
        } else {
            QSqlDatabase::removeDatabase(entry.name);
            if (entry.name != readName(entry.name))
                QSqlDatabase::removeDatabase(readName(entry.name));
        }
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

QSqlDatabase ServiceConnections::database(bool write, QString &error) {
    const std::uint64_t token = threadToken();
    std::unique_lock lock(m_mutex);
    ThreadEntry &entry = m_threads[token];
    if (entry.name.isEmpty())
        entry.name = QStringLiteral("qvservice.%1.%2").arg(m_id).arg(token);
    const QString name = entry.name;
    const QString wanted = write ? name : readName(name);
    if (entry.open) {
        QSqlDatabase db = QSqlDatabase::database(wanted, false);
        if (db.isOpen())
            return db;
        entry.open = false;
        drop(name);
    }
    lock.unlock();
    // Opening may wait on a locked file: not under the lock other threads need.
    const bool opened = open(name, error);
    lock.lock();
    if (!opened)
        return {};
    m_threads[token].open = true;
    return QSqlDatabase::database(wanted, false);
}

QString ServiceConnections::readName(const QString &name) const {
    return sqlite() ? name + QStringLiteral(".read") : name;
}

bool ServiceConnections::open(const QString &name, QString &error) {
    const DatabaseSettings &s = m_settings;
    if (sqlite()) {
        const QByteArray file = encodeLocalFileName(s.database);
        if (s.database.isEmpty() || !isRegularLocalFile(file)) {
            error = QStringLiteral("数据库文件不存在：%1").arg(s.database);
            return false;
        }
    }
    // The writable connection first: it lets SQLite recover the file before anyone reads.
    if (!openOne(name, false, error).isValid())
        return false;
    if (sqlite() && !openOne(readName(name), true, error).isValid()) {
        drop(name);
        return false;
    }
    return true;
}

QSqlDatabase ServiceConnections::openOne(const QString &name, bool readOnly, QString &error) {
    const DatabaseSettings &s = m_settings;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, name);
        if (!db.isValid()) {
            error = QStringLiteral("数据库驱动 %1 不可用").arg(s.driver);
        } else if (sqlite()) {
            // mode=rw: a file that vanished since the check above is not created anew.
            db.setDatabaseName(sqliteFileUri(s.database, readOnly ? "ro" : "rw"));
            db.setConnectOptions(
                QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1%2")
                    .arg(s.busyTimeoutMs)
                    .arg(readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
        } else {
            db.setDatabaseName(s.database);
            db.setHostName(s.host);
            if (s.port > 0)
                db.setPort(s.port);
            db.setUserName(s.user);
            db.setPassword(s.password);
        }
        if (db.isValid() && !db.open())
            error = QStringLiteral("无法打开数据库 %1，%2")
                        .arg(s.database,
                             QString::fromStdString(describeSqlError(db.lastError(), s.driver)));
        if (db.isOpen() && sqlite()) {
            QString why;
            if (!restrictSqliteConnection(db, why)) {
                error = QStringLiteral("无法打开数据库 %1，%2").arg(s.database, why);
            } else {
                // SQLite opens any file lazily; reading the schema shows whether it is a
                // database (and completes a pending recovery).
                QSqlQuery probe(db);
                if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                    error = QStringLiteral("无法打开数据库 %1，%2")
                                .arg(s.database,
                                     QString::fromStdString(describeSqlError(probe.lastError())));
            }
        }
        if (error.isEmpty())
            return db;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return {};
}

void ServiceConnections::drop(const QString &name) {
    for (const QString &n : {name, readName(name)}) {
        {
            QSqlDatabase db = QSqlDatabase::database(n, false);
            if (db.isValid())
                db.close();
        }
        if (QSqlDatabase::contains(n))
            QSqlDatabase::removeDatabase(n);
    }
}
