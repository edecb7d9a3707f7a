// qvhost under random input (--monkey): keys, clicks and wheel turns over both views, their
// lists and every message box the failing loads open, until the events are spent. The host must
// end normally with every box closed by that input; under the sanitizer preset any report fails
// the run too. scripts/monkey runs the same for a million events.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/host/app/HostTestEnvironment.h"

namespace {

constexpr int kEvents = 5000;

enum class Database { Empty, Text, Demo };

struct MonkeyCase {
    const char *name;
    Database database;
    unsigned seed;
};

const MonkeyCase kCases[] = {
    {"EmptyFileSeed1", Database::Empty, 1},
    {"EmptyFileSeed2", Database::Empty, 2},
    {"TextFileSeed3", Database::Text, 3},
    {"DemoDatabaseSeed4", Database::Demo, 4},
};

class HostMonkey : public ::testing::TestWithParam<MonkeyCase> {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    QString databasePath(Database database) {
        const QString path = home.filePath(QStringLiteral("db.sqlite"));
        if (database == Database::Demo)
            return path;  // a new path: the host generates its demo data there
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        if (database == Database::Text)
            file.write("这不是数据库\nthis is no database\n");
        return path;
    }

    QTemporaryDir home;
};

int summaryValue(const QString &summary, const char *name) {
    const auto match =
        QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(name))).match(summary);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST_P(HostMonkey, RandomInputEndsNormallyWithEveryBoxClosed) {
    const MonkeyCase &test = GetParam();
    QProcess host;
    host.setProcessEnvironment(HostTestEnvironment(home));
    host.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qvhost")),
               {"--db", databasePath(test.database), "--monkey",
                QStringLiteral("%1:%2").arg(test.seed).arg(kEvents)});
    const bool finished = host.waitForFinished(240000);
    if (!finished) {
        host.kill();
        host.waitForFinished();
    }
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    const QString err = QString::fromUtf8(host.readAllStandardError());
    ASSERT_TRUE(finished) << "the host hung";
    ASSERT_EQ(host.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(host.exitCode(), 0) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Sanitizer")) ||
                 err.contains(QStringLiteral("runtime error")))
        << err.toStdString();

    const auto line = QRegularExpression(QStringLiteral("^qvhost monkey: (.*)$"),
                                         QRegularExpression::MultilineOption)
                          .match(out);
    ASSERT_TRUE(line.hasMatch()) << out.toStdString();
    const QString summary = line.captured(1);
    EXPECT_EQ(summaryValue(summary, "events"), kEvents) << summary.toStdString();
    EXPECT_GT(summaryValue(summary, "keys"), kEvents / 4) << summary.toStdString();
    EXPECT_GT(summaryValue(summary, "clicks"), kEvents / 4) << summary.toStdString();
    EXPECT_GT(summaryValue(summary, "wheels"), kEvents / 20) << summary.toStdString();
    const int opened = summaryValue(summary, "boxes-opened");
    EXPECT_EQ(summaryValue(summary, "boxes-closed"), opened) << summary.toStdString();
    if (test.database != Database::Demo) {
        // The first loads alone open five boxes; refresh clicks and keys open more.
        EXPECT_GT(opened, 5) << summary.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostMonkey, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
