#include "host/service/DatabaseUrl.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <array>

#include "platform/data/Exceptions.h"

namespace {

// Connection keywords a URL may carry besides host, port, user and dbname.
constexpr std::array kKeywords = {
    "service",         "sslmode",          "sslrootcert",          "sslcert", "sslkey",
    "connect_timeout", "application_name", "target_session_attrs", "passfile"};

// It never returns, so callers go on after the check without an else branch.
[[noreturn]] void invalid(const QString &what) {
    throw Exception("数据库地址无效：" + what.toStdString());
}

[[noreturn]] void passwordRefused() {
    throw Exception(
        "数据库地址中不能写密码（命令行对本机所有用户可见）：请把密码写入密码文件 ~/.pgpass "
        "或 PGPASSFILE 指向的文件，或写入服务文件并用 ?service=名称");
}

QString decoded(const QString &part) {
    const QByteArray bytes = QByteArray::fromPercentEncoding(part.toUtf8());
    const QString text = QString::fromUtf8(bytes);
    // fromUtf8 replaces bad bytes by U+FFFD instead of failing, so the text is encoded again and
    // compared. "%FF" becomes U+FFFD, whose bytes EF BF BD differ from FF, and is refused.
    if (text.toUtf8() != bytes)
        invalid(QStringLiteral("“%1”不是有效的 UTF-8").arg(part));
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            invalid(QStringLiteral("“%1”含有控制字符").arg(part));
    }
    return text;
}

// The range is 1 to `highest`, both included, so zero cannot be used to switch a timeout off. The
// highest second count passed for a value later turned into milliseconds is 3600, and 3,600,000
// fits an int.
int numberOf(const QString &what, const QString &text, int highest) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > highest)
        invalid(QStringLiteral("%1“%2”应为 1 到 %3 的整数").arg(what, text).arg(highest));
    return n;
}

int portOf(const QString &text) {
    return numberOf(QStringLiteral("端口"), text, 65535);
}

// key='value' as the client library reads it. Qt turns every ';' of the options into a blank,
// quoted or not, so a value may not hold one.
QString keyword(const QString &key, const QString &value) {
    if (value.contains(QLatin1Char(';')))
        invalid(QStringLiteral("参数 %1 的值不能含有分号").arg(key));
    QString escaped = value;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would itself be doubled and the quote would end the value. it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return key + QStringLiteral("='") + escaped + QLatin1Char('\'');
}

// "host:port,host:port" (a host may be "[IPv6]", a port may be left out) as the client library
// takes a list: one host with `port`, several with a port each in `ports`.
void hostList(const QString &text, QString &hosts, int &port, QString &ports) {
    QStringList names, numbers;
    for (const QString &item : text.split(QLatin1Char(','))) {
        QString hostPart = item;
        QString portPart;
        if (item.startsWith(QLatin1Char('['))) {
            const qsizetype close = item.indexOf(QLatin1Char(']'));
            if (close < 0)
                invalid(QStringLiteral("IPv6 地址缺少 ]"));
            // The brackets are dropped: "[::1]:5432" gives the host "::1" and the port 5432. They
            // are needed because the branch below would take the last colon of a bare IPv6 address
            // for the start of a port.
            hostPart = item.mid(1, close - 1);
            const QString after = item.mid(close + 1);
            if (after.startsWith(QLatin1Char(':')))
                portPart = after.mid(1);
            else if (!after.isEmpty())
                invalid(QStringLiteral("主机“%1”之后的“%2”").arg(hostPart, after));
        } else if (const qsizetype colon = item.lastIndexOf(QLatin1Char(':')); colon >= 0) {
            hostPart = item.left(colon);
            portPart = item.mid(colon + 1);
        }
        // Decoding after the split lets "%2Ftmp%2Fpg:5432" become the folder "/tmp/pg" with port
        // 5432. A comma that appears only now is refused, as the client library would read it as
        // two hosts.
        const QString host = decoded(hostPart);
        if (host.contains(QLatin1Char(',')))
            invalid(QStringLiteral("主机名“%1”含有逗号").arg(host));
        names.append(host);
        numbers.append(portPart.isEmpty() ? QString() : QString::number(portOf(portPart)));
    }
    hosts = names.size() == 1 ? names.front() : names.join(QLatin1Char(','));
    // -1 means no port was given. With several hosts the ports keep their places, empty ones too:
    // "pg1:5432,pg2" gives hosts "pg1,pg2" and ports "5432,".
    port = -1;
    ports.clear();
    if (names.size() == 1 && !numbers.front().isEmpty())
        port = numbers.front().toInt();
    else if (names.size() > 1)
        ports = numbers.join(QLatin1Char(','));
}

}  // namespace

bool isDatabaseUrl(const QString &text) {
    return text.startsWith(QLatin1String("postgresql://")) ||
           text.startsWith(QLatin1String("postgres://"));
}

DatabaseSettings parseDatabaseUrl(const QString &url) {
    if (!isDatabaseUrl(url))
        invalid(QStringLiteral("应以 postgresql:// 开头"));
    QString rest = url.mid(url.indexOf(QLatin1String("://")) + 3);
    DatabaseSettings s;
    s.driver = QString::fromLatin1(kPostgresDriver);

    QString query;
    // The query goes first, since its values may hold a '/' or '@', as in "?host=/tmp/pg".
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QString authority = rest;
    // The first slash ends the host part, which is why a socket folder written there needs its
    // slashes as %2F.
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        authority = rest.left(slash);
        s.database = decoded(rest.mid(slash + 1));
    }
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = authority.left(at);
        // Checked before decoding: a raw colon would start a password, while a user name that has
        // one can write it as %3A.
        if (userInfo.contains(QLatin1Char(':')))
            passwordRefused();
        s.user = decoded(userInfo);
        authority = authority.mid(at + 1);
    }
    hostList(authority, s.host, s.port, s.ports);

    QStringList options;
    // Parameters are applied from left to right, so a repeated one takes its last value. Waits
    // given in seconds are stored in the unit of their field: lock_timeout=2 becomes 2000 in
    // lockTimeoutMs, read_timeout=2 stays 2 in readTimeoutS.
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = decoded(eq < 0 ? pair : pair.left(eq));
        const QString value = eq < 0 ? QString() : decoded(pair.mid(eq + 1));
        if (key == QLatin1String("password"))
            passwordRefused();
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = portOf(value);
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("dbname"))
            s.database = value;
        else if (key == QLatin1String("read_hosts")) {
            int single = -1;
            hostList(value, s.readHosts, single, s.readPorts);
            // hostList hands back a lone host's port as a number and leaves the list empty. There
            // is no numeric field for the read port, so it is put into readPorts as text.
            if (single > 0)
                s.readPorts = QString::number(single);
            if (s.readHosts.isEmpty())
                invalid(QStringLiteral("read_hosts 应为“主机:端口,主机:端口”"));
        } else if (key == QLatin1String("max_standby_lag"))
            s.maxStandbyLagMs = numberOf(key, value, 3600) * 1000;
        else if (key == QLatin1String("refresh")) {
            if (value == QLatin1String("change"))
                s.refresh = DatabaseSettings::Refresh::ByChange;
            else if (value == QLatin1String("full"))
                s.refresh = DatabaseSettings::Refresh::Full;
            else
                invalid(QStringLiteral("refresh 应为 change 或 full"));
        } else if (key == QLatin1String("write_db"))
            s.writeDatabase = value;
        else if (key == QLatin1String("first_db"))
            s.firstReadDatabase = value;
        else if (key == QLatin1String("connect_timeout"))
            s.connectTimeoutS = numberOf(key, value, 3600);
        else if (key == QLatin1String("lock_timeout"))
            s.lockTimeoutMs = numberOf(key, value, 3600) * 1000;
        else if (key == QLatin1String("write_timeout"))
            s.writeTimeoutS = numberOf(key, value, 86400);
        else if (key == QLatin1String("read_timeout"))
            s.readTimeoutS = numberOf(key, value, 86400);
        else if (std::find(kKeywords.begin(), kKeywords.end(), key.toStdString()) !=
                 kKeywords.end())
            options.append(keyword(key, value));
        else
            invalid(QStringLiteral("不支持的参数“%1”").arg(key));
    }
    s.options = options.join(QLatin1Char(';'));
    // The database name may be left out only when a service is named, because the service file can
    // supply it.
    if (s.database.isEmpty() && !s.options.contains(QLatin1String("service=")))
        invalid(QStringLiteral("缺少数据库名（postgresql://用户@主机:端口/数据库名）"));
    return s;
}
