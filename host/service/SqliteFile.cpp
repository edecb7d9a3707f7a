/*
 * Opens one SQLite file under a Qt connection name of its own, runs statements on it and gives the
 * name back on destruction.
 */
#include "host/service/SqliteFile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "host/service/DatabaseKind.h"
#include "host/service/LocalFileName.h"
#include "host/service/SqlErrorText.h"
#include "platform/data/Exceptions.h"

namespace {

// Numbers the connection names, since addDatabase() replaces a connection that has the same name.
std::atomic<int> g_counter{0};

}  // namespace

SqliteFile::SqliteFile(const QString &path, bool create)
    : m_name(QStringLiteral("qvservice.file.%1").arg(g_counter.fetch_add(1))) {
    if (create && localFileExists(path))
        throw Exception("数据库文件已存在：" + path.toStdString());
    if (!create && !isRegularLocalFile(encodeLocalFileName(path)))
        throw Exception("数据库文件不存在：" + path.toStdString());
    m_db = QSqlDatabase::addDatabase(QString::fromLatin1(kSqliteDriver), m_name);
    m_db.setDatabaseName(sqliteFileUri(path, create ? "rwc" : "rw"));
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!m_db.open()) {
        const std::string text = describeSqlError(m_db.lastError());
        // The destructor does not run when the constructor throws, so the name is removed here.
        // The handle is dropped first because removeDatabase() expects the connection to be no
        // longer in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw Exception("无法打开数据库 " + path.toStdString() + "：" + text);
    }
}

SqliteFile::~SqliteFile() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void SqliteFile::exec(const QString &sql) {
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw Exception("执行 SQL 失败：" + describeSqlError(q.lastError()));
}
