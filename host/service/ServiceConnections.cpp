#include "host/service/ServiceConnections.h"

#include <atomic>

#include "host/service/DatabaseConnection.h"
#include "host/service/LocalFileName.h"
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
    auto refusedWrite = [&] {
        error =
            QStringLiteral("数据库文件位于只读的文件系统上，不能写入：%1").arg(m_settings.database);
        return QSqlDatabase();
    };
    if (entry.open && write && entry.readOnly)
        return refusedWrite();
    if (entry.open) {
        QSqlDatabase db = QSqlDatabase::database(wanted, false);
        if (db.isOpen())
            return db;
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
    DatabaseSettings writeTarget = s;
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
        !openDatabaseConnection(s, readName(name), SqliteOpenMode::ReadOnly, error).isValid()) {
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
