#pragma once

// The database connections of the business service, per thread: a Qt Sql connection belongs to
// the thread that made it. A thread attaches (its connections are made) and detaches (dropped);
// a thread that never attached, such as the user-interface thread, gets them at its first use,
// kept until the service ends.
//
// On SQLite a thread has two: the one write methods use, opened first so that SQLite completes
// its own recovery of the file (a hot journal, pending WAL frames), and one opened read-only by
// the driver for read methods, which no statement can turn writable. A file on a read-only mount
// gets the read one only, and write methods are refused with a message; a WAL-mode file there,
// whose WAL index SQLite cannot make, is read as the file holds it when nothing is pending. Neither
// attaches other files (ATTACH, VACUUM INTO) nor loads extensions. On PostgreSQL one connection
// serves both, read methods in a read-only transaction there, unless write methods are given a
// database entry of their own (a transaction pooler's write pool): then a thread has two; and a
// third once it reads a first answer, where those have an entry of their own.

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "host/service/DatabaseKind.h"
#include "host/service/StandbyRouting.h"

enum class ReadDefaults;

struct CatalogueMethod;

// What a write is told while no server takes writes (the primary is gone, none promoted yet).
inline constexpr const char *kNoPrimaryText = "数据库主服务器不可用，请稍后重试";

// Which database the service uses. There is no password: on PostgreSQL the client library
// reads it from its password file (~/.pgpass, PGPASSFILE), service file (PGSERVICEFILE) or
// PGPASSWORD, so it
// is never on a command line, in a window or in a log.
struct DatabaseSettings {
    QString driver = QString::fromLatin1(kSqliteDriver);  // or kPostgresDriver
    QString database;  // SQLite: the file, which must exist; PostgreSQL: the database name
    // PostgreSQL: the name write methods connect to, when not `database`: behind a transaction
    // pooler, an entry for the same database with a pool of its own, so that a write never
    // waits for a server connection behind the reads.
    QString writeDatabase;
    // PostgreSQL: the name a first answer of a method refreshed by change connects to (a full
    // read, the largest of its calls), when not `database`: behind a transaction pooler, an
    // entry with a pool of its own, so that the refreshes of running desktops never wait behind
    // the first reads of desktops starting. Not with read_hosts.
    QString firstReadDatabase;
    QString host;  // PostgreSQL: name, address or socket folder; empty: the library's default
    int port = -1;
    // PostgreSQL, a list of servers ("h1,h2" in `host`): a port for each ("5432,5433", an empty
    // one the default) instead of `port`. Write methods go to the one that takes writes.
    QString ports;
    // PostgreSQL: hot standbys for read methods, the same form as host and ports. A read goes to
    // one unless it lags more than maxStandbyLagMs behind, is not streaming, or has not yet
    // replayed this service's own last write to what the method reads; then to another
    // standby, and to the primary when none serves.
    QString readHosts;
    QString readPorts;
    int maxStandbyLagMs = 5000;
    QString user;
    // PostgreSQL: more connection keywords of the client library, "key='value'" separated by
    // ';' (service='office'); built by parseDatabaseUrl, which quotes the values.
    QString options;
    int connectTimeoutS = 5;  // PostgreSQL: an unreachable or stalled server fails after this
    // How long a statement waits for a lock another connection holds (SQLite's busy timeout,
    // PostgreSQL's lock_timeout): the longest a window waits on the database for a lock.
    int lockTimeoutMs = 2000;
    // PostgreSQL's statement_timeout per method kind: writes are short, reads may be large.
    int writeTimeoutS = 10;
    int readTimeoutS = 60;
    // A read method's reply is refused past these: four times and more the largest replies of a
    // million account sets (the account-set list and the overview: 1M rows, 146 and 133 MB of
    // rowset XML).
    std::int64_t maxReplyRows = 4'000'000;
    std::int64_t maxReplyBytes = std::int64_t{640} << 20;

    // Refresh by change (ChangeCache.h) keeps each kept method's last answer in memory to spare
    // a shared server the full reads of every desktop's refreshes. Auto: on PostgreSQL only; a
    // SQLite file is read locally, where a kept answer would only double the memory.
    enum class Refresh { Auto, ByChange, Full };
    Refresh refresh = Refresh::Auto;

    DatabaseKind kind() const { return databaseKind(driver); }
    bool refreshesByChange() const {
        return refresh == Refresh::Auto ? kind() == DatabaseKind::Postgres
                                        : refresh == Refresh::ByChange;
    }
};

class ServiceConnections {
public:
    explicit ServiceConnections(DatabaseSettings settings);
    ~ServiceConnections();
    ServiceConnections(const ServiceConnections &) = delete;
    ServiceConnections &operator=(const ServiceConnections &) = delete;

    const DatabaseSettings &settings() const { return m_settings; }

    void attach();
    void detach();

    // The calling thread's open connection for a write or a read method; an invalid one with
    // `error` set when the database cannot be opened (nothing is kept then, so the next call
    // tries again).
    QSqlDatabase database(bool write, QString &error);
    // The same for `method`: with hot standbys configured, a read method's on a standby when one
    // serves it (see StandbyRouting.h), else the primary's, else, with the primary gone, any
    // reachable standby's. A write's fails with kNoPrimaryText while no server takes writes.
    QSqlDatabase database(const CatalogueMethod &method, QString &error);
    // The calling thread's connection for a read method's first answer: to firstReadDatabase,
    // opened at its first use (`separate` set; its session has no defaults of the service's,
    // SessionDefaults.h); the read one where that is not set.
    QSqlDatabase firstReadDatabase(const CatalogueMethod &method, bool &separate, QString &error);
    // After a write method committed on `db`: the reads of its tables wait for its position.
    void committed(const CatalogueMethod &method, QSqlDatabase &db);
    // With a list of servers: whether the calling thread's last method was a read whose
    // connection is now lost, on a standby or on the primary (it is dropped then, so that the
    // read can run again elsewhere at once; a read is safe to repeat, a write never is).
    bool readConnectionLost();
    // How the session of the calling thread's connection bounds a read method's statement run
    // on its own (SessionDefaults.h); None before it has one.
    ReadDefaults readDefaults();

private:
    enum class ReadOn { None, Primary, Standby };
    struct ThreadEntry {
        QString name;
        int attachments = 0;
        bool open = false;
        bool readOnly = false;  // SQLite on a read-only mount: the read connection only
        ReadDefaults readDefaults{};
        int standbyHost = -1;  // which of m_standbys the standby connection is to; -1 none
        ReadOn lastRead = ReadOn::None;
        StandbyState standby;
        std::chrono::steady_clock::time_point preferredTriedAt;
    };
    // One standby of read_hosts, as the service's threads found it; under m_mutex.
    struct Standby {
        DatabaseSettings settings;
        std::chrono::steady_clock::time_point downUntil;     // its connection failed
        std::chrono::steady_clock::time_point laggingUntil;  // it lagged or did not stream
    };
    // How a standby answered a read.
    enum class Answer { Serves, Behind, Lagging, Down };

    bool replicated() const;
    QString readName(const QString &name) const;
    static QString firstReadName(const QString &name) { return name + QStringLiteral(".first"); }
    QString standbyName(const QString &name, int host) const {
        return name + QStringLiteral(".standby") + QString::number(host);
    }
    ThreadEntry &threadEntry(std::uint64_t token);
    // The calling thread's standby connection if one serves a read needing `needed` (any
    // reachable one, with `whateverItReplayed`); invalid otherwise. The thread keeps its
    // standby while it serves, else tries the others in turn from the service's first; one
    // that failed or lagged is left by all of the service's threads for a few seconds.
    QSqlDatabase standby(std::uint64_t needed, bool whateverItReplayed);
    // Whether `host` serves; a connection to it is opened first when the thread has none there.
    Answer ask(ThreadEntry &entry, int host, std::uint64_t needed, bool whateverItReplayed);
    void dropStandby(ThreadEntry &entry);
    // Opens both connections of a thread; false with `error` set, and nothing kept, otherwise.
    // `readOnly` tells that the file is on a read-only mount, where only the read one opens.
    // `defaults` tells how the session bounds reads.
    bool open(const QString &name, bool &readOnly, ReadDefaults &defaults, QString &error);
    bool openOnReadOnlyMount(const QString &name, QString &error);
    void drop(const QString &name);
    static void dropOne(const QString &name);

    DatabaseSettings m_settings;
    std::uint64_t m_id;
    std::mutex m_mutex;
    std::map<std::uint64_t, ThreadEntry> m_threads;  // by thread token
    WrittenTables m_written;
    std::vector<Standby> m_standbys;
    int m_firstStandby = 0;
};
