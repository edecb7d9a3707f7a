#include "host/service/ServiceConnections.h"

#include <atomic>
#include <chrono>

#include "host/service/DatabaseConnection.h"
#include "host/service/LocalFileName.h"
#include "host/service/ServiceCatalogue.h"
#include "host/service/SessionRole.h"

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
        if (!entry.open && !entry.standbyOpen)
            continue;
        // Another thread's connection may not be touched from here, only unregistered.
        if (token == threadToken()) {
            drop(entry.name);
            dropOne(standbyName(entry.name));
        } else {
            if (QSqlDatabase::contains(entry.name))
                QSqlDatabase::removeDatabase(entry.name);
            if (entry.name != readName(entry.name) && QSqlDatabase::contains(readName(entry.name)))
                QSqlDatabase::removeDatabase(readName(entry.name));
            if (QSqlDatabase::contains(standbyName(entry.name)))
                QSqlDatabase::removeDatabase(standbyName(entry.name));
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
    dropOne(standbyName(it->second.name));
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
    auto refusedWrite = [&] {
        error =
            QStringLiteral("数据库文件位于只读的文件系统上，不能写入：%1").arg(m_settings.database);
        return QSqlDatabase();
    };
    if (entry.open && write && entry.readOnly)
        return refusedWrite();
    if (entry.open) {
        {
            QSqlDatabase db = QSqlDatabase::database(wanted, false);
            if (db.isOpen())
                return db;
        }
        entry.open = false;
        drop(name);
    }
    lock.unlock();
    // Opening may wait on a locked file: not under the lock other threads need.
    bool readOnly = false;
    const bool opened = open(name, readOnly, error);
    lock.lock();
    if (!opened)
        return {};
    m_threads[token].open = true;
    m_threads[token].readOnly = readOnly;
    if (write && readOnly)
        return refusedWrite();
    return QSqlDatabase::database(wanted, false);
}

namespace {

// A list of servers: the client library tries each in turn, for writes the one that takes them.
DatabaseSettings targeting(DatabaseSettings s, const char *attrs) {
    if (!s.options.contains(QLatin1String("target_session_attrs=")))
        s.options += (s.options.isEmpty() ? QString() : QStringLiteral(";")) +
                     QStringLiteral("target_session_attrs='%1'").arg(QLatin1String(attrs));
    return s;
}

}  // namespace

bool ServiceConnections::replicated() const {
    return m_settings.kind() == DatabaseKind::Postgres &&
           (!m_settings.ports.isEmpty() || !m_settings.readHosts.isEmpty());
}

QSqlDatabase ServiceConnections::database(const CatalogueMethod &method, QString &error) {
    if (!m_settings.readHosts.isEmpty()) {
        std::lock_guard lock(m_mutex);
        m_threads[threadToken()].lastOnStandby = false;
    }
    if (method.write || !replicated() || m_settings.readHosts.isEmpty()) {
        QSqlDatabase db = database(method.write, error);
        if (!db.isValid() && method.write && replicated())
            error = QString::fromUtf8(kNoPrimaryText);
        return db;
    }
    QSqlDatabase db = standby(m_written.neededFor(method.reads), false);
    if (!db.isValid()) {
        db = database(false, error);
        if (db.isValid())
            return db;
        // No primary: what a standby has is better than nothing.
        db = standby(0, true);
        if (!db.isValid())
            return db;
        error.clear();
    }
    std::lock_guard lock(m_mutex);
    m_threads[threadToken()].lastOnStandby = true;
    return db;
}

bool ServiceConnections::standbyLost() {
    std::lock_guard lock(m_mutex);
    const auto it = m_threads.find(threadToken());
    if (it == m_threads.end() || !it->second.lastOnStandby)
        return false;
    ThreadEntry &entry = it->second;
    entry.lastOnStandby = false;
    const QString name = standbyName(entry.name);
    if (QSqlDatabase::database(name, false).isOpen())
        return false;
    dropOne(name);
    entry.standbyOpen = false;
    entry.standby.retryAt = {};
    return true;
}

void ServiceConnections::committed(const CatalogueMethod &method, QSqlDatabase &db) {
    if (m_settings.readHosts.isEmpty() || m_settings.kind() != DatabaseKind::Postgres)
        return;
    if (const std::uint64_t position = currentWalPosition(db))
        m_written.record(method.writes, position);
    else  // unknown: the reads wait for everything (a standby never reports past this)
        m_written.record(method.writes, ~std::uint64_t{0});
}

QSqlDatabase ServiceConnections::standby(std::uint64_t needed, bool whateverItReplayed,
                                         bool again) {
    using namespace std::chrono;
    const std::uint64_t token = threadToken();
    std::unique_lock lock(m_mutex);
    ThreadEntry &entry = m_threads[token];
    if (entry.name.isEmpty())
        entry.name = QStringLiteral("qvservice.%1.%2").arg(m_id).arg(token);
    const QString name = standbyName(entry.name);
    if (!entry.standbyOpen) {
        if (steady_clock::now() < entry.standby.retryAt)
            return {};
        lock.unlock();
        DatabaseSettings s = m_settings;
        s.host = s.readHosts;
        s.ports = s.readPorts.contains(QLatin1Char(',')) ? s.readPorts : QString();
        s.port = s.ports.isEmpty() && !s.readPorts.isEmpty() ? s.readPorts.toInt() : -1;
        QString error;
        QSqlDatabase db =
            openDatabaseConnection(targeting(s, "standby"), name, SqliteOpenMode::ReadWrite, error);
        const bool opened = db.isValid() && sessionRoleRefusal(db).isEmpty();
        db = {};
        if (!opened)
            dropOne(name);
        lock.lock();
        // Nodes of the map stay where they are; only this thread erases its own.
        entry.standbyOpen = opened;
        entry.standby = {};
        if (!opened) {
            entry.standby.retryAt = steady_clock::now() + seconds(5);
            return {};
        }
    }
    lock.unlock();
    QSqlDatabase db = QSqlDatabase::database(name, false);
    bool failed = !db.isOpen();
    if (!failed && (whateverItReplayed ||
                    standbyServes(db, entry.standby, needed, m_settings.maxStandbyLagMs, failed)))
        return db;
    if (!failed)
        return {};
    // The standby went away: another of the list may be there at once.
    db = {};
    dropOne(name);
    lock.lock();
    entry.standbyOpen = false;
    entry.standby.retryAt = {};
    lock.unlock();
    return again ? standby(needed, whateverItReplayed, false) : QSqlDatabase();
}

QString ServiceConnections::readName(const QString &name) const {
    const bool two =
        m_settings.kind() == DatabaseKind::Sqlite || !m_settings.writeDatabase.isEmpty();
    return two ? name + QStringLiteral(".read") : name;
}

bool ServiceConnections::open(const QString &name, bool &readOnly, QString &error) {
    const DatabaseSettings &s = m_settings;
    const bool sqlite = s.kind() == DatabaseKind::Sqlite;
    if (sqlite) {
        const QByteArray file = encodeLocalFileName(s.database);
        if (s.database.isEmpty() || !isRegularLocalFile(file)) {
            error = QStringLiteral("数据库文件不存在：%1").arg(s.database);
            return false;
        }
        readOnly = isOnReadOnlyMount(s.database);
        if (readOnly)
            return openOnReadOnlyMount(name, error);
    }
    // The writable connection first: it lets SQLite recover the file before anyone reads.
    DatabaseSettings writeTarget = replicated() ? targeting(s, "read-write") : s;
    if (!sqlite && !s.writeDatabase.isEmpty())
        writeTarget.database = s.writeDatabase;
    QSqlDatabase db = openDatabaseConnection(writeTarget, name, SqliteOpenMode::ReadWrite, error);
    if (!db.isValid())
        return false;
    error = sessionRoleRefusal(db);
    db = {};
    if (!error.isEmpty()) {
        drop(name);
        return false;
    }
    if (readName(name) != name &&
        !openDatabaseConnection(replicated() ? targeting(s, "read-write") : s, readName(name),
                                SqliteOpenMode::ReadOnly, error)
             .isValid()) {
        drop(name);
        return false;
    }
    return true;
}

bool ServiceConnections::openOnReadOnlyMount(const QString &name, QString &error) {
    const DatabaseSettings &s = m_settings;
    const QString read = readName(name);
    if (openDatabaseConnection(s, read, SqliteOpenMode::ReadOnly, error).isValid())
        return true;
    // A WAL-mode file needs its WAL index beside it, which cannot be made here. Without pending
    // WAL frames or a hot journal the file alone holds the last committed state: read it so.
    const bool pending = localFileSize(s.database + QStringLiteral("-wal")) > 0 ||
                         localFileSize(s.database + QStringLiteral("-journal")) > 0;
    if (pending)
        return false;
    error.clear();
    return openDatabaseConnection(s, read, SqliteOpenMode::Immutable, error).isValid();
}

void ServiceConnections::drop(const QString &name) {
    for (const QString &n : {name, readName(name)})
        dropOne(n);
}

void ServiceConnections::dropOne(const QString &name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}
