// qvhost as a user runs it without a display: --screenshot on a database, the charts' values
// printed with --dump-chart and compared with what the database holds.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <numeric>

#include "host/service/DemoData.h"
#include "host/service/SchemaVersion.h"
#include "host/service/ServiceDatabase.h"
#include "host/service/SqlBusinessService.h"
#include "hostapi/core/RowsetXml.h"
#include "tests/host/app/HostTestEnvironment.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestPgServer.h"

namespace {

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;

    QJsonArray chart(const QString &name) const {
        const QRegularExpression line(QStringLiteral("^chart %1: (.*)$").arg(name),
                                      QRegularExpression::MultilineOption);
        const auto match = line.match(out);
        return match.hasMatch() ? QJsonDocument::fromJson(match.captured(1).toUtf8()).array()
                                : QJsonArray();
    }
    int businessDay() const {
        const auto match = QRegularExpression(QStringLiteral("Ywrq=(\\d+)")).match(out);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
};

class HostEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    // `rawDatabase`, when given, goes to --db byte for byte: QProcess would pass it through
    // QString and lose what is not UTF-8, so a shell rebuilds it from octal escapes.
    HostRun run(const QStringList &arguments, const QByteArray &rawDatabase = {}) {
        QProcess host;
        host.setProcessEnvironment(HostTestEnvironment(home, languages));
        const QString program =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qvhost"));
        if (rawDatabase.isEmpty()) {
            host.start(program, arguments);
        } else {
            QString octal;
            for (const char c : rawDatabase)
                octal += QStringLiteral("\\0%1").arg(static_cast<unsigned char>(c), 3, 8,
                                                     QLatin1Char('0'));
            host.start(QStringLiteral("/bin/sh"),
                       QStringList{QStringLiteral("-c"),
                                   QStringLiteral("db=$(printf '%b' \"$1\"); shift; "
                                                  "exec \"$0\" --db \"$db\" \"$@\""),
                                   program, octal} +
                           arguments);
        }
        HostRun result;
        if (!host.waitForFinished(180000)) {
            host.kill();
            host.waitForFinished();
            return result;
        }
        result.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -2;
        result.out = QString::fromUtf8(host.readAllStandardOutput());
        result.err = QString::fromUtf8(host.readAllStandardError());
        return result;
    }

    // What the business methods answer for the day, read by the test itself.
    RecordsetPtr query(const QString &database, const std::string &method, int day) {
        DatabaseSettings settings;
        settings.database = database;
        return query(settings, method, day);
    }
    RecordsetPtr query(const DatabaseSettings &settings, const std::string &method, int day) {
        SqlBusinessService service(
            ServiceCatalogue::loadFile(QDir(QCoreApplication::applicationDirPath())
                                           .filePath(QStringLiteral("catalogue.xml"))
                                           .toStdString()),
            settings);
        std::string reply;
        std::string error;
        EXPECT_GE(
            service.call(method, "<Param Ywrq=\"" + std::to_string(day) + "\" />", reply, error), 0)
            << error;
        return readRowsetXml(reply);
    }

    template <typename Database>
    std::vector<double> stageCounts(const Database &database, int day) {
        const RecordsetPtr overview = query(database, "ProcessOverview", day);
        std::map<std::int64_t, double> counts;
        for (overview->MoveFirst(); !overview->EOF_(); overview->MoveNext())
            ++counts[overview->value("l_type").toInt()];
        std::vector<double> result;
        for (int stage : {-1, 1, 2, 3, 4, 5, 6, 7})
            result.push_back(counts[stage]);
        return result;
    }

    static std::vector<double> values(const QJsonObject &series) {
        std::vector<double> result;
        for (const QJsonValue &point : series[QStringLiteral("points")].toArray())
            result.push_back(point.toObject()[QStringLiteral("value")].toDouble());
        return result;
    }

    static QByteArray fileHash(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    QTemporaryDir home;
    QString languages;  // the system's preferred languages for the runs; none: the C locale
};

}  // namespace

TEST_F(HostEndToEnd, ScreenshotOfANewDemoDatabaseShowsItsCounts) {
    const QString database = home.filePath(QStringLiteral("demo.sqlite"));
    const QString shot = home.filePath(QStringLiteral("shot.png"));
    const HostRun host = run({"--db", database, "--screenshot", shot, "--dump-chart"});
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("新建的演示数据库"))) << host.out.toStdString();
    EXPECT_TRUE(host.out.contains(database));

    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 800);

    const int day = host.businessDay();
    ASSERT_GT(day, 0) << host.out.toStdString();
    const QJsonArray progress = host.chart(QStringLiteral("progress"));
    ASSERT_EQ(progress.size(), 1) << host.out.toStdString();
    const QJsonArray stages = progress[0].toObject()[QStringLiteral("points")].toArray();
    ASSERT_EQ(stages.size(), 8);
    EXPECT_EQ(stages[0].toObject()[QStringLiteral("label")].toString(), "异常");
    EXPECT_EQ(stages[7].toObject()[QStringLiteral("label")].toString(), "估值表确认");
    const std::vector<double> counts = stageCounts(database, day);
    EXPECT_EQ(values(progress[0].toObject()), counts);
    EXPECT_GT(counts[0] + counts[7], 0) << "the demo data fills the stages";

    const QJsonArray overview = host.chart(QStringLiteral("overview"));
    ASSERT_EQ(overview.size(), 2);
    EXPECT_EQ(overview[0].toObject()[QStringLiteral("title")].toString(), "已完成数");
    EXPECT_EQ(overview[1].toObject()[QStringLiteral("title")].toString(), "未完成数");
    const RecordsetPtr persons = query(database, "ZZJDZL_Chart_List", day);
    std::vector<double> finished;
    std::vector<double> unfinished;
    for (persons->MoveFirst(); !persons->EOF_(); persons->MoveNext()) {
        finished.push_back(persons->value("ywc").toFloat());
        unfinished.push_back(persons->value("wwc").toFloat());
    }
    EXPECT_GT(finished.size(), 1u);
    EXPECT_EQ(values(overview[0].toObject()), finished);
    EXPECT_EQ(values(overview[1].toObject()), unfinished);
}

TEST_F(HostEndToEnd, TheSystemsLanguagesChooseTheTranslation) {
    const QString database = home.filePath(QStringLiteral("language.sqlite"));
    const struct {
        const char *languages;
        const char *firstStage;
        const char *firstSeries;
        const char *shown;
    } cases[] = {
        {"en_US", "Exception", "Finished", "Business date"},
        {"fr:en", "Exception", "Finished", "Business date"},  // the first with a translation
        {"zh_CN:en", "异常", "已完成数", "业务日期"},         // Chinese preferred
        {"de", "异常", "已完成数", "业务日期"},               // none fits
    };
    for (const auto &c : cases) {
        languages = QString::fromUtf8(c.languages);
        const HostRun host = run({"--db", database, "--dump-chart", "--screenshot",
                                  home.filePath(QStringLiteral("language.png"))});
        ASSERT_EQ(host.exitCode, 0) << c.languages << host.err.toStdString();
        const QJsonArray progress = host.chart(QStringLiteral("progress"));
        const QJsonArray overview = host.chart(QStringLiteral("overview"));
        ASSERT_EQ(progress.size(), 1) << c.languages;
        ASSERT_EQ(overview.size(), 2) << c.languages;
        EXPECT_EQ(progress[0][QStringLiteral("points")][0][QStringLiteral("label")].toString(),
                  QString::fromUtf8(c.firstStage))
            << c.languages;
        EXPECT_EQ(overview[0][QStringLiteral("title")].toString(), QString::fromUtf8(c.firstSeries))
            << c.languages;
        EXPECT_TRUE(host.out.contains(QString::fromUtf8(c.shown))) << host.out.toStdString();
        EXPECT_GT(host.businessDay(), 0) << "what is exchanged stays as it is";
    }
}

TEST_F(HostEndToEnd, ADatabaseTheHostDidNotCreateIsShownAsItIs) {
    const QString database = home.filePath(QStringLiteral("theirs.sqlite"));
    // Data for another day only: the business date has none.
    createDemoDatabase(database, {40, 4, 3, 40000, 20});
    const QByteArray before = fileHash(database);

    const HostRun host = run({"--db", database, "--screenshot",
                              home.filePath(QStringLiteral("theirs.png")), "--dump-chart"});
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_FALSE(host.out.contains(QStringLiteral("演示数据库"))) << host.out.toStdString();
    EXPECT_EQ(fileHash(database), before) << "the host changed a database it did not create";
    const QJsonArray progress = host.chart(QStringLiteral("progress"));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(values(progress[0].toObject()), stageCounts(database, host.businessDay()));
}

// The default demo database is the host's own: a day without data gets some.
TEST_F(HostEndToEnd, TheDefaultDemoDatabaseGetsTheDaysData) {
    const QString database = home.filePath(QStringLiteral("data/qvhost/demo.sqlite"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(database).absolutePath()));
    createDemoDatabase(database, {40, 4, 3, 40000, 20});

    const HostRun host =
        run({"--screenshot", home.filePath(QStringLiteral("default.png")), "--dump-chart"});
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(database)) << host.out.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("已生成当日演示数据"))) << host.out.toStdString();
    const std::vector<double> counts = stageCounts(database, host.businessDay());
    EXPECT_LT(counts[1], 40) << "not every account set is still waiting to start";
    const QJsonArray progress = host.chart(QStringLiteral("progress"));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(values(progress[0].toObject()), counts);

    // The next run finds the day there and adds nothing.
    const HostRun again = run({"--screenshot", home.filePath(QStringLiteral("again.png"))});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral("已生成当日演示数据")));
}

TEST_F(HostEndToEnd, AFailedFirstLoadExitsWithItsMessage) {
    const QString database = home.filePath(QStringLiteral("broken.sqlite"));
    QFile broken(database);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is no database\n");
    broken.close();
    const QString shot = home.filePath(QStringLiteral("broken.png"));
    const HostRun host = run({"--db", database, "--screenshot", shot});
    EXPECT_EQ(host.exitCode, 1) << host.out.toStdString();
    // The driver's English follows a sentence that says what is wrong.
    EXPECT_TRUE(host.err.contains(QStringLiteral("数据库文件无效：file is not a database")))
        << host.err.toStdString();
    EXPECT_FALSE(QFile::exists(shot));
}

TEST_F(HostEndToEnd, ADatabaseInAFolderThatDoesNotExistIsRefused) {
    const QString folder = home.filePath(QStringLiteral("mistyped/folder"));
    const HostRun host = run({"--db", folder + QStringLiteral("/demo.sqlite"), "--screenshot",
                              home.filePath(QStringLiteral("missing.png"))});
    EXPECT_EQ(host.exitCode, 1) << host.out.toStdString();
    EXPECT_TRUE(host.err.contains(QStringLiteral("文件夹不存在：") + folder))
        << host.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("mistyped"))));
}

// A name that is not valid UTF-8 names that very file, not a look-alike with U+FFFD in it.
TEST_F(HostEndToEnd, ADatabaseNameThatIsNotUtf8IsTheFileOpened) {
    const QByteArray folder = QFile::encodeName(home.path());
    const QByteArray name = folder + "/caf\xE9.sqlite";
    createDemoDatabase(home.filePath(QStringLiteral("made.sqlite")), {40, 4, 3, 40000, 20});
    ASSERT_EQ(::rename(QFile::encodeName(home.filePath(QStringLiteral("made.sqlite"))).constData(),
                       name.constData()),
              0);
    // QProcess would pass the name through QString and lose the byte: the shell passes it.
    const HostRun host = run({"--screenshot", home.filePath(QStringLiteral("latin1.png"))}, name);
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_FALSE(host.out.contains(QStringLiteral("演示数据库"))) << host.out.toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("caf\uFFFD.sqlite"))))
        << "a new demo database was made beside it";
}

TEST_F(HostEndToEnd, DemoAccountsSizesANewDemoDatabase) {
    const QString database = home.filePath(QStringLiteral("office.sqlite"));
    const HostRun host = run({"--db", database, "--demo-accounts", "2345", "--screenshot",
                              home.filePath(QStringLiteral("office.png")), "--dump-chart"});
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    const std::vector<double> counts = stageCounts(database, host.businessDay());
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0.0), 2345);
    const QJsonArray progress = host.chart(QStringLiteral("progress"));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(values(progress[0].toObject()), counts);

    // Only a new file is made; the one just made is left as it is.
    const QByteArray before = fileHash(database);
    struct Refused {
        QStringList arguments;
        int exitCode;
        const char *message;
    };
    const Refused cases[] = {
        {{"--db", database, "--demo-accounts", "10"}, 1, "文件已存在"},
        {{"--demo-accounts", "10"}, 2, "须与 --db 一起使用"},
        {{"--db", database + "x", "--demo-accounts", "-1"}, 2, "0 到 1000000"},
        {{"--db", database + "x", "--demo-accounts", "1000001"}, 2, "0 到 1000000"},
        {{"--db", database + "x", "--demo-accounts", "many"}, 2, "0 到 1000000"},
    };
    for (const Refused &c : cases) {
        const HostRun refused = run(c.arguments + QStringList{"--screenshot", "refused.png"});
        EXPECT_EQ(refused.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(c.message)))
            << refused.err.toStdString();
    }
    EXPECT_EQ(fileHash(database), before);
    EXPECT_FALSE(QFile::exists(database + "x"));
}

// A file of an earlier schema version is shown as it is, upgraded only with --upgrade-schema;
// one newer than qvhost is refused, even with it.
TEST_F(HostEndToEnd, OnlyAskedForIsAnotherDatabaseUpgraded) {
    auto make = [&](const char *name, const QString &change) {
        const QString file = home.filePath(QString::fromLatin1(name));
        createDemoDatabase(file, {40, 4, 3, 40000, 20});
        DatabaseSettings settings;
        settings.database = file;
        ServiceDatabase(settings, false).exec(change);
        return file;
    };
    const QString earlier = make("earlier.sqlite", "DROP TABLE schema_version");
    const QString newer = make("newer.sqlite", "UPDATE schema_version SET l_version = 9");
    const QByteArray earlierBefore = fileHash(earlier);
    const QByteArray newerBefore = fileHash(newer);
    const QString png = home.filePath(QStringLiteral("shown.png"));

    EXPECT_EQ(run({"--db", earlier, "--screenshot", png}).exitCode, 0);
    EXPECT_EQ(fileHash(earlier), earlierBefore);
    for (const QStringList &arguments :
         {QStringList{"--db", newer}, QStringList{"--db", newer, "--upgrade-schema"}}) {
        const HostRun refused = run(arguments + QStringList{"--screenshot", png});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.contains(
            QStringLiteral("数据库版本 9 高于本程序支持的版本 %1").arg(kServiceSchemaVersion)))
            << refused.err.toStdString();
    }
    EXPECT_EQ(fileHash(newer), newerBefore);

    const HostRun upgraded = run({"--db", earlier, "--upgrade-schema", "--screenshot", png});
    ASSERT_EQ(upgraded.exitCode, 0) << upgraded.err.toStdString();
    DatabaseSettings settings;
    settings.database = earlier;
    ServiceDatabase db(settings, false);
    const SchemaVersion version = readSchemaVersion(db);
    EXPECT_EQ(version.version, kServiceSchemaVersion);
    EXPECT_TRUE(version.recorded);
    EXPECT_EQ(run({"--db", earlier, "--upgrade-schema", "--demo-accounts", "5"}).exitCode, 2);
}

// On a PostgreSQL server: the schema and demo data made by --create-demo, the dashboard shown
// from there; the password comes from the password file only and is shown nowhere.
using PostgresHost = HostEndToEnd;

TEST_F(PostgresHost, CreatesTheDemoDataOnTheServerAndShowsIt) {
    const TestPgServer &server = TestPgServer::get();
    const QString name = TestPgServer::createDatabase(QStringLiteral("qvhost"));
    const HostRun host = run({"--db", server.url(name), "--create-demo", "--screenshot",
                              home.filePath(QStringLiteral("pg.png")), "--dump-chart"});
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(
        QStringLiteral("%1@127.0.0.1:%2/%3").arg(server.user).arg(server.port).arg(name)))
        << host.out.toStdString();
    const QJsonArray progress = host.chart(QStringLiteral("progress"));
    ASSERT_EQ(progress.size(), 1);
    const std::vector<double> counts = stageCounts(server.settings(name), host.businessDay());
    EXPECT_EQ(values(progress[0].toObject()), counts);
    EXPECT_GT(std::accumulate(counts.begin(), counts.end(), 0.0), 0);

    // The second time the tables are there: refused, nothing replaced.
    const HostRun again = run({"--db", server.url(name), "--create-demo", "--screenshot",
                               home.filePath(QStringLiteral("pg2.png"))});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("数据库中已有同名的表")))
        << again.err.toStdString();
    EXPECT_EQ(stageCounts(server.settings(name), host.businessDay()), counts);

    QFile passFile(server.passFile);
    ASSERT_TRUE(passFile.open(QIODevice::ReadOnly));
    const QString password = QString::fromUtf8(passFile.readAll().trimmed().split(':').last());
    ASSERT_GE(password.size(), 8);
    for (const HostRun *r : {&host, &again})
        EXPECT_FALSE(r->out.contains(password) || r->err.contains(password));
    TestPgServer::dropDatabase(name);
}

// Another session holds the system parameters locked while the frames are made, which read one
// on the user-interface thread: each read gives up after the lock timeout with the message, and
// the window comes up with the default.
TEST_F(PostgresHost, ALockedSystemParameterDelaysTheWindowByNoMoreThanTheLockTimeout) {
    const TestPgServer &server = TestPgServer::get();
    const QString name = TestPgServer::createDatabase(QStringLiteral("qvhostlock"));
    ASSERT_EQ(run({"--db", server.url(name), "--create-demo", "--demo-accounts", "50",
                   "--screenshot", home.filePath(QStringLiteral("made.png"))})
                  .exitCode,
              0);
    HostRun host;
    {
        QSqlDatabase holder = OpenTestConnection(server.settings(name), "sys-params-lock");
        ASSERT_TRUE(holder.transaction());
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec("LOCK TABLE sys_params IN ACCESS EXCLUSIVE MODE"));
        host = run({"--db", server.url(name) + "?lock_timeout=1", "--screenshot",
                    home.filePath(QStringLiteral("locked.png"))});
        holder.rollback();
    }
    QSqlDatabase::removeDatabase("sys-params-lock");
    EXPECT_EQ(host.exitCode, 0) << host.err.toStdString();
    // Each frame's read says so (the message boxes go to stderr without a display).
    EXPECT_EQ(host.err.count(QStringLiteral(
                  "获取参数：数据库忙：数据被其他连接锁定，等待超过 1 秒，请稍后重试")),
              2)
        << host.err.toStdString();
    TestPgServer::dropDatabase(name);
}

TEST_F(PostgresHost, ConnectionFailuresSayWhatFailedWithTheServersText) {
    const TestPgServer &server = TestPgServer::get();
    struct Case {
        QString url;
        const char *server;
    } cases[] = {
        {server.url(QStringLiteral("no_such_database")), "does not exist"},
        {QStringLiteral("postgresql://stranger@127.0.0.1:%1/postgres").arg(server.port),
         "no password supplied"},
        {QStringLiteral("postgresql://qvtest@127.0.0.1:1/postgres"), "Connection refused"},
    };
    for (const Case &c : cases) {
        const HostRun host = run({"--db", c.url, "--screenshot", home.filePath("x.png")});
        EXPECT_EQ(host.exitCode, 1) << c.url.toStdString();
        EXPECT_TRUE(host.err.contains(QStringLiteral("无法连接数据库服务器")))
            << host.err.toStdString();
        EXPECT_TRUE(host.err.contains(QLatin1String(c.server))) << host.err.toStdString();
    }
}

// A password on the command line is refused before anything starts, and not repeated.
TEST_F(HostEndToEnd, APasswordInTheDatabaseUrlIsRefused) {
    const HostRun host = run({"--db", "postgresql://qv:Geheim42@127.0.0.1:1/db"});
    EXPECT_EQ(host.exitCode, 2);
    EXPECT_TRUE(host.err.contains(QStringLiteral("不能写密码"))) << host.err.toStdString();
    EXPECT_FALSE(host.err.contains(QStringLiteral("Geheim42")));
    EXPECT_EQ(run({"--create-demo"}).exitCode, 2) << "only with a server's database";
}

// A user's click on each bar of the loaded charts opens the host's view of that bar, listing
// as many account sets as the bar counts: on the default demo database and on a generated one.
TEST_F(HostEndToEnd, AClickOnEachBarOpensItsViewWithTheBarsCount) {
    const QStringList generated = {"--db", home.filePath(QStringLiteral("big.sqlite")),
                                   "--demo-accounts", "3000"};
    for (const QStringList &database : {QStringList{}, generated}) {
        const QString shot = home.filePath(QStringLiteral("views%1.png").arg(database.size()));
        const HostRun host =
            run(database + QStringList{"--click-bars", "--dump-chart", "--screenshot", shot});
        ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
        const QJsonArray stages = host.chart(QStringLiteral("progress"));
        const QJsonArray persons = host.chart(QStringLiteral("overview"));
        ASSERT_EQ(stages.size(), 1);
        ASSERT_EQ(persons.size(), 2);
        std::vector<double> expected = values(stages[0].toObject());
        ASSERT_EQ(expected.size(), 8u);
        expected.push_back(values(persons[0].toObject()).at(0));
        expected.push_back(values(persons[1].toObject()).at(0));
        const QRegularExpression line(
            QStringLiteral("^view (Zzjdjk (\\d)|ZZJDZL 0 ([01])) rows (\\d+) title (.*)$"),
            QRegularExpression::MultilineOption);
        std::vector<double> shown(expected.size(), 0);
        int views = 0;
        for (auto it = line.globalMatch(host.out); it.hasNext(); ++views) {
            const auto match = it.next();
            const std::size_t slot = match.captured(2).isEmpty() ? 8 + match.captured(3).toUInt()
                                                                 : match.captured(2).toUInt();
            shown[slot] = match.captured(4).toDouble();
        }
        // Bars of height 0 are not drawn, so not clicked.
        EXPECT_EQ(views,
                  std::count_if(expected.begin(), expected.end(), [](double v) { return v > 0; }));
        EXPECT_EQ(shown, expected) << host.out.toStdString();
        EXPECT_TRUE(host.out.contains(QStringLiteral("title 异常 · "))) << host.out.toStdString();
        const QImage view(shot + QStringLiteral(".view0.png"));
        EXPECT_EQ(view.size(), QSize(820, 520));
    }
}

// A database that cannot be written is named read-only in the status bar before any write.
TEST_F(HostEndToEnd, AReadOnlyDatabaseIsSaidToBeReadOnly) {
    const QString database = home.filePath(QStringLiteral("made.sqlite"));
    createDemoDatabase(database, DemoDataOptions{});
    const QString shot = home.filePath(QStringLiteral("ro.png"));
    EXPECT_FALSE(run({"--db", database, "--screenshot", shot}).out.contains("（只读）"));
    ASSERT_TRUE(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup));
    const bool immutable = ::geteuid() == 0 && setImmutable(database, true);
    if (::geteuid() == 0 && !immutable)
        GTEST_SKIP() << "running as root on a file system without the immutable flag";
    const HostRun host = run({"--db", database, "--screenshot", shot});
    if (immutable)
        setImmutable(database, false);
    EXPECT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("数据库：%1（只读）").arg(database)))
        << host.out.toStdString();
}
