#pragma once

// The database connections of the business service, per thread: a Qt Sql connection belongs to
// the thread that made it. A thread attaches (its connections are made) and detaches (dropped);
// a thread that never attached, such as the user-interface thread, gets them at its first use,
// kept until the service ends.
//
// On SQLite a thread has two: the one write methods use, opened first so that SQLite completes
// its own recovery of the file (a hot journal, pending WAL frames), and one opened read-only by
// the driver for read methods, which no statement can turn writable. Neither attaches other
// files (ATTACH, VACUUM INTO) nor loads extensions. On PostgreSQL one connection serves both;
// read methods run in a read-only transaction there.

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <map>
#include <mutex>

// Which database the service uses. There is no password: on PostgreSQL the client library
// reads it from its password file (~/.pgpass, PGPASSFILE) or service file (PGSERVICEFILE), so it
// is never on a command line, in a window or in a log.
struct DatabaseSettings {
    QString driver = QStringLiteral("QSQLITE");  // or QPSQL
    QString database;  // SQLite: the file, which must exist; PostgreSQL: the database name
    QString host;      // PostgreSQL: name, address or socket folder; empty: the library's default
    int port = -1;
    QString user;
    // PostgreSQL: more connection keywords of the client library, "key='value'" separated by
    // ';' (service='office'); built by parseDatabaseUrl, which quotes the values.
    QString options;
    int connectTimeoutS = 5;   // PostgreSQL: an unreachable or stalled server fails after this
    int busyTimeoutMs = 2000;  // SQLite: how long a locked database is waited for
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

private:
    struct ThreadEntry {
        QString name;
        int attachments = 0;
        bool open = false;
    };

    bool sqlite() const { return m_settings.driver == QLatin1String("QSQLITE"); }
    QString readName(const QString &name) const;
    // Opens both connections of a thread; false with `error` set, and nothing kept, otherwise.
    bool open(const QString &name, QString &error);
    void drop(const QString &name);

    DatabaseSettings m_settings;
    std::uint64_t m_id;
    std::mutex m_mutex;
    std::map<std::uint64_t, ThreadEntry> m_threads;  // by thread token
};
