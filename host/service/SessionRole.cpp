#include "host/service/SessionRole.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "host/service/DatabaseKind.h"

QString sessionRoleRefusal(QSqlDatabase &db) {
    if (databaseKind(db.driverName()) != DatabaseKind::Postgres)
        return {};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT session_user, r.rolsuper FROM pg_roles r "
                               "WHERE r.rolname = session_user")) ||
        !q.next())
        return QStringLiteral("无法确认登录角色的权限：%1").arg(q.lastError().text().trimmed());
    if (!q.value(1).toBool())
        return {};
    return QStringLiteral(
               "登录角色 %1 是超级用户：业务服务不以超级用户运行（它可读取服务器文件和其他会话），"
               "请以普通登录角色连接")
        .arg(q.value(0).toString());
}
