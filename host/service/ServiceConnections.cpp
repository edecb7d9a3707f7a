/*
 * Keeps database connections per thread and picks, call by call, the one a method runs on. A
 * caller asks database(method): writes go to the primary, while reads try standby() first when
 * standbys are configured and fall back to the primary. committed() notes how far a write got, so
 * that later reads of its tables pass by a standby still behind it; readConnectionLost() is asked
 * after a failed read, before running it again. The connections live in Qt's process-wide registry
 * under names derived from the thread's entry. Entries and standby marks are shared under m_mutex,
 * which is released while connections open or standbys answer.
 */
#include "host/service/ServiceConnections.h"

#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include "host/service/DatabaseConnection.h"
#include "host/service/LocalFileName.h"
#include "host/service/ServiceCatalogue.h"
#include "host/service/SessionDefaults.h"
#include "host/service/SessionRole.h"

namespace {

// Service ids and thread tokens are drawn from this one counter, so no number is given out twice
// in the process.
std::atomic<std::uint64_t> g_nextId{1};

// Thread ids are reused after a thread ends; this token never is.
std::uint64_t threadToken() {
    // Drawn once, at the thread's first call; later calls on the same thread return the same
    // number.
    thread_local const std::uint64_t token = g_nextId.fetch_add(1);
    return token;
}

// A list of servers: the client library tries each in turn, for writes the one that takes them.
DatabaseSettings targeting(DatabaseSettings s, const char *attrs) {
    // A target_session_attrs already given in the options wins; otherwise it is appended, after a
    // ';' only when other options come before it.
    if (!s.options.contains(QLatin1String("target_session_attrs=")))
        s.options += (s.options.isEmpty() ? QString() : QStringLiteral(";")) +
                     QStringLiteral("target_session_attrs='%1'").arg(QLatin1String(attrs));
    return s;
}

}  // namespace

// Opens nothing: it only works out the settings of each standby. Without read hosts, or on SQLite,
// m_standbys stays empty and reads are not routed.
ServiceConnections::ServiceConnections(DatabaseSettings settings)
    : m_settings(std::move(settings)), m_id(g_nextId.fetch_add(1)) {
    if (m_settings.kind() != DatabaseKind::Postgres || m_settings.readHosts.isEmpty())
        return;
    // One connection target per standby, so that this service chooses which it reads (the
    // client library takes the first reachable one of a list, the same for every desktop).
    const QStringList hosts = m_settings.readHosts.split(QLatin1Char(','));
    const QStringList ports = m_settings.readPorts.split(QLatin1Char(','));
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        DatabaseSettings s = targeting(m_settings, "standby");
        s.host = hosts[i];
        s.ports.clear();
        bool ok = false;
        // A single port serves every host; otherwise ports pair with hosts by position. Hosts
        // "a,b,c" with ports "5433" all get 5433; with "5432,,5434" b has an empty port, toInt
        // fails and it gets -1. A list that is too short gives -1 to the hosts past its end, as
        // value() returns an empty string there.
        s.port = ports.value(ports.size() == 1 ? 0 : i).toInt(&ok);
        if (!ok)
            s.port = -1;
        m_standbys.push_back({std::move(s), {}, {}});
    }
    m_firstStandby = static_cast<int>(firstStandby(m_standbys.size()));
}

ServiceConnections::~ServiceConnections() {
    std::lock_guard lock(m_mutex);
    for (const auto &[token, entry] : m_threads) {
        // An entry that only counted attachments, or whose connections were already dropped, has
        // nothing to unregister.
        if (!entry.open && entry.standbyHost < 0)
            continue;
        // Another thread's connection may not be touched from here, only unregistered.
        if (token == threadToken()) {
            drop(entry.name);
            if (entry.standbyHost >= 0)
                dropOne(standbyName(entry.name, entry.standbyHost));
        } else {
            if (QSqlDatabase::contains(entry.name))
                QSqlDatabase::removeDatabase(entry.name);
            // Where reads and writes share one connection, readName() returns the name itself,
            // which was removed just above.
            if (entry.name != readName(entry.name) && QSqlDatabase::contains(readName(entry.name)))
                QSqlDatabase::removeDatabase(readName(entry.name));
            if (QSqlDatabase::contains(firstReadName(entry.name)))
                QSqlDatabase::removeDatabase(firstReadName(entry.name));
            const QString standby = standbyName(entry.name, entry.standbyHost);
            if (entry.standbyHost >= 0 && QSqlDatabase::contains(standby))
                QSqlDatabase::removeDatabase(standby);
        }
    }
}

// Only counts. The connections are opened by the thread's first database() call, and the entry's
// name is filled in by threadEntry().
void ServiceConnections::attach() {
    std::lock_guard lock(m_mutex);
    ThreadEntry &entry = m_threads[threadToken()];
    ++entry.attachments;
}

void ServiceConnections::detach() {
    std::lock_guard lock(m_mutex);
    const auto it = m_threads.find(threadToken());
    // Attachments nest: after two attach() calls the first detach() leaves 1 and returns, the
    // second reaches 0 and drops everything. This must run on the thread that attached, since the
    // entry is found by the calling thread's token.
    if (it == m_threads.end() || --it->second.attachments > 0)
        return;
    if (it->second.open)
        drop(it->second.name);
    dropStandby(it->second);
    m_threads.erase(it);
}

// The caller holds m_mutex. Service 1 and thread token 2 give "qvservice.1.2"; the service id
// keeps two services used by one thread from sharing a connection name in Qt's registry.
ServiceConnections::ThreadEntry &ServiceConnections::threadEntry(std::uint64_t token) {
    ThreadEntry &entry = m_threads[token];
    if (entry.name.isEmpty())
        entry.name = QStringLiteral("qvservice.%1.%2").arg(m_id).arg(token);
    return entry;
}

QSqlDatabase ServiceConnections::database(bool write, QString &error) {
    const std::uint64_t token = threadToken();
    std::unique_lock lock(m_mutex);
    ThreadEntry &entry = threadEntry(token);
    const QString name = entry.name;
    const QString wanted = write ? name : readName(name);
    auto refusedWrite = [&] {
        error =
            QStringLiteral("数据库文件位于只读的文件系统上，不能写入：%1").arg(m_settings.database);
        return QSqlDatabase();
    };
    if (entry.open && write && entry.readOnly)
        return refusedWrite();
    // An open entry whose wanted connection has closed is dropped as a whole and opened afresh
    // below. The inner braces end the local handle first, because Qt wants no handle in use when a
    // connection is removed.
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
    ReadDefaults defaults = ReadDefaults::None;
    const bool opened = open(name, readOnly, defaults, error);
    lock.lock();
    if (!opened)
        return {};
    // Recorded before a write is refused, so that the read connection just opened on a read-only
    // mount is kept for later reads. When opening failed, open stays false and the next call tries
    // again.
    m_threads[token].open = true;
    m_threads[token].readOnly = readOnly;
    m_threads[token].readDefaults = defaults;
    if (write && readOnly)
        return refusedWrite();
    return QSqlDatabase::database(wanted, false);
}

bool ServiceConnections::replicated() const {
    return m_settings.kind() == DatabaseKind::Postgres &&
           (!m_settings.ports.isEmpty() || !m_settings.readHosts.isEmpty());
}

QSqlDatabase ServiceConnections::database(const CatalogueMethod &method, QString &error) {
    const auto noteRead = [this](ReadOn where) {
        std::lock_guard lock(m_mutex);
        m_threads[threadToken()].lastRead = where;
    };
    // Clears what the previous method left, so that after a write, or a read that got no
    // connection, readConnectionLost() returns false and nothing is repeated.
    if (replicated())
        noteRead(ReadOn::None);
    if (method.write || !replicated() || m_settings.readHosts.isEmpty()) {
        QSqlDatabase db = database(method.write, error);
        if (!db.isValid() && method.write && replicated())
            error = QString::fromUtf8(kNoPrimaryText);
        if (db.isValid() && !method.write && replicated())
            noteRead(ReadOn::Primary);
        return db;
    }
    // The position that this service's own writes to the tables being read require; a standby that
    // has not replayed that far does not serve.
    QSqlDatabase db = standby(m_written.neededFor(method.reads), false);
    if (!db.isValid()) {
        db = database(false, error);
        if (db.isValid()) {
            noteRead(ReadOn::Primary);
            return db;
        }
        // No primary: what a standby has is better than nothing, lagging or cut off from its
        // primary as it may be (the last state it had).
        db = standby(0, true);
        // The error still holds the primary's failure, which is what the caller sees when no
        // standby can be reached either.
        if (!db.isValid())
            return db;
        error.clear();
    }
    noteRead(ReadOn::Standby);
    return db;
}

QSqlDatabase ServiceConnections::firstReadDatabase(const CatalogueMethod &method, bool &separate,
                                                   QString &error) {
    separate = false;
    if (m_settings.firstReadDatabase.isEmpty() || m_settings.kind() != DatabaseKind::Postgres ||
        !m_settings.readHosts.isEmpty() || method.write)
        return database(method, error);
    // Opened after the thread's others, so that the session's role was checked there.
    if (!database(method, error).isValid())
        return {};
    QString name;
    {
        std::lock_guard lock(m_mutex);
        name = firstReadName(threadEntry(threadToken()).name);
    }
    // Set before opening, so it is also true when the separate connection fails to open, but not
    // when the check on the thread's usual connection failed.
    separate = true;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
    }
    // Clears a closed connection left under this name before it is registered again.
    dropOne(name);
    DatabaseSettings s = replicated() ? targeting(m_settings, "read-write") : m_settings;
    s.database = m_settings.firstReadDatabase;
    QSqlDatabase db = openDatabaseConnection(s, name, SqliteOpenMode::ReadOnly, error);
    if (!db.isValid())
        dropOne(name);
    return db;
}

bool ServiceConnections::readConnectionLost() {
    std::lock_guard lock(m_mutex);
    const auto it = m_threads.find(threadToken());
    if (it == m_threads.end() || it->second.lastRead == ReadOn::None)
        return false;
    ThreadEntry &entry = it->second;
    // Taken and reset in one step: each recorded read is judged once, and a second call returns
    // false until another read is noted.
    const ReadOn where = std::exchange(entry.lastRead, ReadOn::None);
    if (where == ReadOn::Primary) {
        if (!entry.open || QSqlDatabase::database(readName(entry.name), false).isOpen())
            return false;
        // The primary's connections go together, so that the next database() call opens them all
        // again.
        entry.open = false;
        drop(entry.name);
        return true;
    }
    if (entry.standbyHost < 0 ||
        QSqlDatabase::database(standbyName(entry.name, entry.standbyHost), false).isOpen())
        return false;
    dropStandby(entry);
    return true;
}

void ServiceConnections::committed(const CatalogueMethod &method, QSqlDatabase &db) {
    if (m_settings.readHosts.isEmpty() || m_settings.kind() != DatabaseKind::Postgres)
        return;
    // A position of 0 counts as unknown and takes the branch below, whose value is the largest 64
    // bits can hold.
    if (const std::uint64_t position = currentWalPosition(db))
        m_written.record(method.writes, position);
    else  // unknown: the reads wait for everything (a standby never reports past this)
        m_written.record(method.writes, ~std::uint64_t{0});
}

QSqlDatabase ServiceConnections::standby(std::uint64_t needed, bool whateverItReplayed) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const int count = static_cast<int>(m_standbys.size());
    std::unique_lock lock(m_mutex);
    // Nodes of the map stay where they are; only this thread erases its own.
    ThreadEntry &entry = threadEntry(threadToken());
    // The order to ask in: the thread's standby, then the others from the service's first. One
    // that left the service's first goes back to it now and then, so that the reads stay spread
    // after a standby was down.
    std::vector<int> order;
    if (entry.standbyHost >= 0) {
        if (entry.standbyHost != m_firstStandby && now - entry.preferredTriedAt >= seconds(30)) {
            entry.preferredTriedAt = now;
            order.push_back(m_firstStandby);
        }
        order.push_back(entry.standbyHost);
    }
    // With three standbys, the service's first being 1 and the thread on 2, the order is 2, 1, 0;
    // when the first is due for another try it is 1, 2, 0.
    for (int k = 0; k < count; ++k) {
        const int host = (m_firstStandby + k) % count;
        if (std::find(order.begin(), order.end(), host) == order.end())
            order.push_back(host);
    }
    for (const int host : order) {
        const Standby &standby = m_standbys[static_cast<std::size_t>(host)];
        // The thread's own standby is asked even while marked; the marks only keep threads from
        // moving to it. A last-resort read ignores the lagging mark but still respects the down
        // mark.
        if (host != entry.standbyHost &&
            (now < standby.downUntil || (!whateverItReplayed && now < standby.laggingUntil)))
            continue;
        // Asking may open a connection and run queries, which must not hold up other threads. The
        // marks are shared, so the lock is taken again before they are set.
        lock.unlock();
        const Answer answer = ask(entry, host, needed, whateverItReplayed);
        lock.lock();
        switch (answer) {
            case Answer::Serves:
                return QSqlDatabase::database(standbyName(entry.name, host), false);
            case Answer::Behind:  // the others have not replayed this service's write either
                return {};
            case Answer::Lagging:
                // Counted from the start of this call, not from the answer: if asking took 3
                // seconds, the mark lasts 2 more.
                m_standbys[static_cast<std::size_t>(host)].laggingUntil = now + seconds(5);
                break;
            case Answer::Down:
                m_standbys[static_cast<std::size_t>(host)].downUntil = now + seconds(5);
                break;
        }
    }
    return {};
}

// Runs without m_mutex, on the calling thread's own entry. It opens a connection if needed, judges
// it, then decides whether the thread keeps it.
ServiceConnections::Answer ServiceConnections::ask(ThreadEntry &entry, int host,
                                                   std::uint64_t needed, bool whateverItReplayed) {
    const QString name = standbyName(entry.name, host);
    const bool opened = entry.standbyHost != host;
    if (opened) {
        QString error;
        QSqlDatabase db =
            openDatabaseConnection(m_standbys[static_cast<std::size_t>(host)].settings, name,
                                   SqliteOpenMode::ReadWrite, error);
        const bool usable = db.isValid() && sessionRoleRefusal(db).isEmpty();
        // Releases the handle before dropOne() removes the connection; the same is done again
        // below once the standby has been judged.
        db = {};
        if (!usable) {
            dropOne(name);
            return Answer::Down;
        }
    }
    StandbyState fresh;
    // A new connection is judged with a state of its own, so that the one belonging to the
    // thread's current standby survives if the new one is not kept.
    StandbyState &state = opened ? fresh : entry.standby;
    bool failed = false;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    Answer answer = Answer::Serves;
    if (!db.isOpen())
        answer = Answer::Down;
    else if (!whateverItReplayed &&
             !standbyServes(db, state, needed, m_settings.maxStandbyLagMs, failed))
        answer = failed ? Answer::Down : state.lagging ? Answer::Lagging : Answer::Behind;
    db = {};
    // The thread keeps one standby connection: the new one when it serves, or when it has none
    // that does (a lagging one is asked again in a second).
    const bool keep =
        answer != Answer::Down && (!opened || answer != Answer::Lagging || entry.standbyHost < 0);
    if (!keep) {
        if (opened)
            dropOne(name);
        else
            dropStandby(entry);
        return answer;
    }
    if (opened) {
        // The old standby goes first: dropStandby() resets the host and state that the next two
        // lines set.
        dropStandby(entry);
        entry.standbyHost = host;
        entry.standby = fresh;
    }
    return answer;
}

void ServiceConnections::dropStandby(ThreadEntry &entry) {
    if (entry.standbyHost < 0)
        return;
    dropOne(standbyName(entry.name, entry.standbyHost));
    entry.standbyHost = -1;
    entry.standby = {};
}

// On SQLite, or with a separate write database, "qvservice.1.2" reads through
// "qvservice.1.2.read"; otherwise both kinds of method get the same connection.
QString ServiceConnections::readName(const QString &name) const {
    const bool two =
        m_settings.kind() == DatabaseKind::Sqlite || !m_settings.writeDatabase.isEmpty();
    return two ? name + QStringLiteral(".read") : name;
}

ReadDefaults ServiceConnections::readDefaults() {
    std::lock_guard lock(m_mutex);
    const auto it = m_threads.find(threadToken());
    return it == m_threads.end() || !it->second.open ? ReadDefaults::None : it->second.readDefaults;
}

bool ServiceConnections::open(const QString &name, bool &readOnly, ReadDefaults &defaults,
                              QString &error) {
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
    // Only the write connection moves to the other name; the read connection below still uses the
    // configured database.
    if (!sqlite && !s.writeDatabase.isEmpty())
        writeTarget.database = s.writeDatabase;
    // One connection serves reads and writes: its session may bound reads (SessionDefaults.h).
    const bool bound = mayBoundBySession(s);
    QSqlDatabase db = openDatabaseConnection(bound ? withSessionDefaults(writeTarget) : writeTarget,
                                             name, SqliteOpenMode::ReadWrite, error);
    // A server or pooler may refuse the session defaults at startup. The connection is then made
    // without them and defaults keeps the caller's value, None, so reads are not taken to be
    // bounded by the session.
    if (!db.isValid() && bound && refusesStartupOptions(error)) {
        error.clear();
        db = openDatabaseConnection(writeTarget, name, SqliteOpenMode::ReadWrite, error);
    } else if (db.isValid() && bound) {
        defaults = confirmSessionDefaults(db);
    }
    if (!db.isValid())
        return false;
    // An empty text means the role is accepted. Otherwise it becomes the caller's error and the
    // connection just opened is dropped.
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
        // Both or neither: without its read connection the writable one is not kept either.
        drop(name);
        return false;
    }
    return true;
}

bool ServiceConnections::openOnReadOnlyMount(const QString &name, QString &error) {
    const DatabaseSettings &s = m_settings;
    // Registered under the read name only, so no connection exists under the write name;
    // database() refuses writes before looking for one.
    const QString read = readName(name);
    if (openDatabaseConnection(s, read, SqliteOpenMode::ReadOnly, error).isValid())
        return true;
    // A WAL-mode file needs its WAL index beside it, which cannot be made here. Without pending
    // WAL frames or a hot journal the file alone holds the last committed state: read it so.
    const bool pending = localFileSize(s.database + QStringLiteral("-wal")) > 0 ||
                         localFileSize(s.database + QStringLiteral("-journal")) > 0;
    // The error of the first attempt is still set and goes back to the caller, since reading the
    // file alone would miss or misread what is pending.
    if (pending)
        return false;
    error.clear();
    return openDatabaseConnection(s, read, SqliteOpenMode::Immutable, error).isValid();
}

// Covers the primary's connections only; a standby's is dropped by dropStandby(). Names may repeat
// or be unregistered, which dropOne() tolerates.
void ServiceConnections::drop(const QString &name) {
    for (const QString &n : {name, readName(name), firstReadName(name)})
        dropOne(n);
}

void ServiceConnections::dropOne(const QString &name) {
    {
        // Passing false looks the connection up without opening it. The braces destroy this handle
        // before removeDatabase(), which would otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}
