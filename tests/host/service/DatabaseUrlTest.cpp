/*
 * Turns connection URLs into DatabaseSettings and checks the result without opening a connection.
 * Accepted URLs are compared field by field, including how options meant for the client library
 * are separated from those the service keeps for itself. Refused URLs must throw an Exception
 * whose text names the reason. The last test goes the other way and checks the readable text that
 * describeDatabase makes from parsed settings.
 */
#include <gtest/gtest.h>

#include "host/service/DatabaseConnection.h"
#include "host/service/DatabaseUrl.h"
#include "platform/data/Exceptions.h"

namespace {

// Each row pairs a URL with the fields it must give. A part the URL leaves out comes back as an
// empty string, or as -1 for the port. Percent escapes are decoded after the URL is split, so
// %2Ftmp%2Fqvpg.x can be a socket folder in the host position, where a plain slash would end the
// host.
TEST(DatabaseUrl, ReadsServerSocketFolderAndServiceForms) {
    struct Case {
        const char *url;
        const char *host;
        int port;
        const char *user;
        const char *database;
        const char *options;
    } cases[] = {
        {"postgresql://qv@127.0.0.1:5433/office", "127.0.0.1", 5433, "qv", "office", ""},
        {"postgres://db.example/office", "db.example", -1, "", "office", ""},
        {"postgresql://qv@%2Ftmp%2Fqvpg.x:5432/office", "/tmp/qvpg.x", 5432, "qv", "office", ""},
        {"postgresql://qv@/office?host=/run/pg&port=6000", "/run/pg", 6000, "qv", "office", ""},
        {"postgresql://[::1]:5432/%E5%8A%9E%E5%85%AC", "::1", 5432, "", "办公", ""},
        {"postgresql:///?service=office", "", -1, "", "", "service='office'"},
        {"postgresql://h/db?sslmode=require&application_name=it's", "h", -1, "", "db",
         "sslmode='require';application_name='it\\'s'"},
    };
    for (const Case &c : cases) {
        const DatabaseSettings s = parseDatabaseUrl(QString::fromUtf8(c.url));
        EXPECT_EQ(s.driver, QStringLiteral("QPSQL")) << c.url;
        EXPECT_EQ(s.host, QString::fromUtf8(c.host)) << c.url;
        EXPECT_EQ(s.port, c.port) << c.url;
        EXPECT_EQ(s.user, QString::fromUtf8(c.user)) << c.url;
        EXPECT_EQ(s.database, QString::fromUtf8(c.database)) << c.url;
        // Options for the client library are joined with semicolons in URL order, each value in
        // single quotes. A quote inside a value gets a backslash, so it's becomes 'it\'s' and does
        // not end the value early.
        EXPECT_EQ(s.options, QString::fromUtf8(c.options)) << c.url;
    }
    EXPECT_EQ(parseDatabaseUrl("postgresql://h/db?connect_timeout=2").connectTimeoutS, 2);
    const DatabaseSettings waits =
        parseDatabaseUrl("postgresql://h/db?lock_timeout=3&write_timeout=4&read_timeout=90");
    // The URL gives seconds throughout, but the lock timeout is held in milliseconds: 3 becomes
    // 3000, while the write and read timeouts stay 4 and 90.
    EXPECT_EQ(waits.lockTimeoutMs, 3000);
    EXPECT_EQ(waits.writeTimeoutS, 4);
    EXPECT_EQ(waits.readTimeoutS, 90);
    EXPECT_TRUE(waits.options.isEmpty()) << "the service's own, not the library's";
    // Refreshing by change is the default for a PostgreSQL URL; refresh=full switches it off.
    EXPECT_TRUE(parseDatabaseUrl("postgresql://h/db").refreshesByChange());
    EXPECT_FALSE(parseDatabaseUrl("postgresql://h/db?refresh=full").refreshesByChange());
    EXPECT_FALSE(DatabaseSettings{}.refreshesByChange()) << "a SQLite file: full reads";
    EXPECT_TRUE(isDatabaseUrl("postgresql://h/db"));

    // The client library's list of servers, and one of standbys for reads.
    const DatabaseSettings list = parseDatabaseUrl(
        "postgresql://qv@p1:5432,p2,[::1]:5434/office?target_session_attrs=read-write&"
        "read_hosts=s1:6432,s2:6433&max_standby_lag=2");
    EXPECT_EQ(list.host, QStringLiteral("p1,p2,::1"));
    // With several hosts the single port field stays -1 and the ports move to a list that runs
    // parallel to the hosts. The middle host names no port, so its place is kept empty:
    // 5432,,5434.
    EXPECT_EQ(list.port, -1);
    EXPECT_EQ(list.ports, QStringLiteral("5432,,5434"));
    EXPECT_EQ(list.readHosts, QStringLiteral("s1,s2"));
    EXPECT_EQ(list.readPorts, QStringLiteral("6432,6433"));
    EXPECT_EQ(list.maxStandbyLagMs, 2000);
    EXPECT_EQ(list.options, QStringLiteral("target_session_attrs='read-write'"));
    // The description pairs hosts and ports again and writes no colon for p2, which has no port.
    // The standby hosts are shown although they are not among the options.
    EXPECT_EQ(describeDatabase(list).toStdString(),
              "qv@p1:5432,p2,::1:5434/office?target_session_attrs='read-write'&"
              "read_hosts=s1:6432,s2:6433");
    // Even a single standby keeps its port in the list form, unlike a single main host, whose port
    // goes into the integer field.
    const DatabaseSettings oneStandby = parseDatabaseUrl("postgresql://p/db?read_hosts=s:7000");
    EXPECT_EQ(oneStandby.readHosts, QStringLiteral("s"));
    EXPECT_EQ(oneStandby.readPorts, QStringLiteral("7000"));
    // The scheme at the start decides, so a file path that merely contains the word is not a URL.
    EXPECT_FALSE(isDatabaseUrl("/home/x/postgresql.sqlite"));
}

// A password on the command line is readable by every user of the machine; it is refused and
// not repeated in the message.
TEST(DatabaseUrl, RefusesPasswordsAndWhatTheLibraryWouldMisread) {
    struct Case {
        const char *url;
        const char *part;
    } cases[] = {
        {"postgresql://qv:Geheim42@h/db", "不能写密码"},
        {"postgresql://qv:@h/db", "不能写密码"},
        {"postgresql://qv@h/db?password=Geheim42", "不能写密码"},
        {"postgresql://h/db?options=-c%20x=1", "不支持的参数"},
        {"postgresql://h:99999/db", "端口"},
        {"postgresql://h:port/db", "端口"},
        {"postgresql://h/db?lock_timeout=0", "lock_timeout"},
        {"postgresql://h/db?read_timeout=1.5", "read_timeout"},
        {"postgresql://h", "缺少数据库名"},
        {"postgresql://h1,h2:x/db", "端口"},
        {"postgresql://h/db?read_hosts=", "read_hosts"},
        {"postgresql://h/db?max_standby_lag=0", "max_standby_lag"},
        {"postgresql://h/db?refresh=sometimes", "refresh"},
        {"postgresql://h/db?service=a;password=x", "分号"},
        {"postgresql://h/d%0Ab", "控制字符"},
        {"postgresql://[::1/db", "IPv6"},
    };
    for (const Case &c : cases) {
        try {
            parseDatabaseUrl(QString::fromUtf8(c.url));
            // This failure is not fatal, so the remaining rows are still tried.
            ADD_FAILURE() << c.url << " accepted";
        } catch (const Exception &e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.part), std::string::npos) << c.url << ": " << what;
            // Checked for every row, whichever reason the URL was refused for.
            EXPECT_EQ(what.find("Geheim42"), std::string::npos) << what;
        }
    }
}

// The scheme is left out of the description. Without a host, a placeholder text stands in its
// position, and the service option stays visible because it decides the target.
TEST(DatabaseUrl, TheDescriptionNamesTheTargetOnly) {
    EXPECT_EQ(describeDatabase(parseDatabaseUrl("postgresql://qv@127.0.0.1:5433/office")),
              QStringLiteral("qv@127.0.0.1:5433/office"));
    EXPECT_EQ(describeDatabase(parseDatabaseUrl("postgresql:///office?service=x")),
              QStringLiteral("（默认主机）/office?service='x'"));
}

}  // namespace
