#pragma once

// One database connection per thread for the business service: a Qt Sql connection belongs to
// the thread that made it. A thread attaches (its connection is made) and detaches (dropped);
// a thread that never attached, such as the user-interface thread, gets one at its first use,
// kept until the service ends.

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <map>
#include <mutex>

struct DatabaseSettings {
    QString driver = QStringLiteral("QSQLITE");  // or QPSQL
    QString database;  // SQLite: the file, which must exist; PostgreSQL: the database name
    QString host;
    int port = -1;
    QString user;
    QString password;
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

    // The calling thread's open connection; an invalid one with `error` set when the database
    // cannot be opened (nothing is kept then, so the next call tries again).
    QSqlDatabase database(QString &error);

private:
    struct ThreadEntry {
        QString name;
        int attachments = 0;
        bool open = false;
    };

    QSqlDatabase open(const QString &name, QString &error);
    void drop(const QString &name);

    DatabaseSettings m_settings;
    std::uint64_t m_id;
    std::mutex m_mutex;
    std::map<std::uint64_t, ThreadEntry> m_threads;  // by thread token
};
