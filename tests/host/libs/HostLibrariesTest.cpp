// The host's sibling libraries, loaded by name from beside the test as the module loads them,
// on a demo database behind the real business service.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

#include "context/HostEntryPoints.h"
#include "context/qvPubUtils.h"
#include "host/libs/qvCommonExports.h"
#include "host/libs/qvLiquidateExports.h"
#include "host/service/DemoData.h"
#include "host/service/SqlBusinessService.h"
#include "hostapi/core/RowsetXml.h"
#include "hostapi/keloLib.h"
#include "platform/data/OleDate.h"
#include "tests/support/LiquidateConfirm.h"

namespace {

// The local time as an OLE date: the whole part is the day, the fraction the time of day.
// Milliseconds are set to 0, so the value can lag the clock by up to a second.
double localNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return *encodeOleDate({now.date().year(), now.date().month(), now.date().day(),
                           now.time().hour(), now.time().minute(), now.time().second(), 0});
}

// Gives each test a fresh demo database and puts a real service on it behind the process-wide
// gateway, which the loaded libraries use in their turn.
class HostLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("host.sqlite"));
        // The day without its time. The demo data is made for it and openExceptions() asks for it,
        // so both must use this one value.
        day = static_cast<std::int32_t>(std::trunc(localNow()));
        createDemoDatabase(path, {60, 6, 7, day, 30});
        DatabaseSettings settings;
        settings.database = path;
        const QString catalogue =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("catalogue.xml"));
        service = std::make_unique<SqlBusinessService>(
            ServiceCatalogue::loadFile(catalogue.toStdString()), settings);
        // The gateway gets a plain pointer; the fixture stays the owner.
        SetBusinessService(service.get());
    }
    // The gateway lets go of the service before it is destroyed, so it never holds a dangling
    // pointer.
    void TearDown() override {
        SetBusinessService(nullptr);
        service.reset();
    }

    // Asks the service anew on each call, so counts taken before and after an action can be
    // compared. A negative result code is a failure.
    RecordsetPtr openExceptions() {
        Variant reply;
        std::string error;
        const std::string request = "<Param Ywrq=\"" + std::to_string(day) + "\" />";
        EXPECT_GE(BussinessMethod("ProcessException", request, reply, error), 0) << error;
        return readRowsetXml(reply.toString());
    }

    QTemporaryDir folder;
    QString path;
    std::int32_t day = 0;
    std::unique_ptr<SqlBusinessService> service;
};

}  // namespace

TEST_F(HostLibraries, CommonGivesTheDatabaseClockAndItsDictionaries) {
    const auto databaseDate =
        reinterpret_cast<GetDatabaseDateProc>(GetLibProcAddress("qvCommon.dll", "GetDatabaseDate"));
    ASSERT_NE(databaseDate, nullptr);
    // An OLE day has 1440 minutes, so 2.0 / 1440 is two minutes.
    EXPECT_NEAR(databaseDate(), localNow(), 2.0 / 1440) << "within two minutes of the local clock";

    const auto fill = reinterpret_cast<FillDictionaryToItemsProc>(
        GetLibProcAddress("qvCommon.dll", "FillDictionaryToItems"));
    ASSERT_NE(fill, nullptr);
    // The lists start with an entry of their own to show that the call replaces their content and
    // does not append to it.
    QStringList values{"old"};
    QStringList captions{"old"};
    const int count = fill("用户列表", &values, &captions);
    EXPECT_GT(count, 0);
    EXPECT_EQ(values.size(), count);
    EXPECT_EQ(captions.size(), count);
    EXPECT_FALSE(values.contains("old"));
    // An unknown dictionary gives 0 and also empties the lists, so no captions of the previous one
    // are left.
    EXPECT_EQ(fill("没有这个字典", &values, &captions), 0);
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(HostLibraries, LiquidateResolvesAnOpenExceptionOnce) {
    const auto liquidate = reinterpret_cast<LiquidateUseInputProc>(
        GetLibProcAddress("qvLiquidate.dll", "LiquidateUseInput"));
    ASSERT_NE(liquidate, nullptr);
    // The clearing call takes no date, so the business date must be the day whose exceptions are
    // counted here.
    ASSERT_EQ(Trunc(GetBusinessDate()), day);
    // Answers in place of the dialog and records what was asked; it starts out declining.
    LiquidateConfirm confirm(false);
    ASSERT_TRUE(confirm.installed());

    RecordsetPtr exceptions = openExceptions();
    ASSERT_NE(exceptions, nullptr);
    const auto before = exceptions->RecordCount();
    ASSERT_GT(before, 0);
    const auto ztbh = static_cast<std::int32_t>(exceptions->value("l_ztbh").toInt());
    const auto code = static_cast<std::int32_t>(exceptions->value("l_errCode").toInt());
    QString text = QString::fromStdString(exceptions->value("vc_error").toString());

    // A text with a NUL in it is refused as it stands, not cut to the stored text before it.
    QString message;
    QString withNul = text + QChar(u'\0') + QStringLiteral(" AND SOMETHING ELSE");
    EXPECT_FALSE(liquidate(ztbh, code, &withNul, &message));
    EXPECT_TRUE(message.contains(QStringLiteral("XML 无法表示的字符"))) << message.toStdString();
    EXPECT_EQ(openExceptions()->RecordCount(), before);
    EXPECT_TRUE(confirm.asked().empty()) << "refused before anyone is asked";

    // Declined: nothing is written and there is nothing to report.
    message.clear();
    EXPECT_FALSE(liquidate(ztbh, code, &text, &message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(openExceptions()->RecordCount(), before);
    // One question so far, from the declined call: the text with the NUL never got that far.
    ASSERT_EQ(confirm.asked().size(), 1u);
    EXPECT_EQ(confirm.asked()[0].accountSet, ztbh);
    EXPECT_EQ(confirm.asked()[0].errText, text);

    confirm.setAnswer(true);
    EXPECT_TRUE(liquidate(ztbh, code, &text, &message)) << message.toStdString();
    EXPECT_EQ(openExceptions()->RecordCount(), before - 1);

    // The same exception a second time: it is no longer open, so the call is refused and the count
    // stays at before - 1.
    EXPECT_FALSE(liquidate(ztbh, code, &text, &message));
    EXPECT_FALSE(message.isEmpty()) << "a refusal says why";
    EXPECT_EQ(openExceptions()->RecordCount(), before - 1);

    // Without the business service the gateway's error is the message.
    SetBusinessService(nullptr);
    // The refusal above left its text in message, which would satisfy the check below by itself.
    message.clear();
    EXPECT_FALSE(liquidate(ztbh, code, &text, &message));
    EXPECT_FALSE(message.isEmpty());
}

// The dialog itself: it names the exception and only the explicit button resolves it.
TEST_F(HostLibraries, TheClearingDialogShowsTheExceptionAndAsks) {
    const auto liquidate = reinterpret_cast<LiquidateUseInputProc>(
        GetLibProcAddress("qvLiquidate.dll", "LiquidateUseInput"));
    ASSERT_NE(liquidate, nullptr);
    RecordsetPtr exceptions = openExceptions();
    ASSERT_GT(exceptions->RecordCount(), 0);
    const auto before = exceptions->RecordCount();
    const auto ztbh = static_cast<std::int32_t>(exceptions->value("l_ztbh").toInt());
    const auto code = static_cast<std::int32_t>(exceptions->value("l_errCode").toInt());
    QString text = QString::fromStdString(exceptions->value("vc_error").toString());

    // Cancel comes first because it leaves the exception open for the second round, which then
    // resolves it.
    for (const QString &button : {QStringLiteral("取消"), QStringLiteral("标记为已处理")}) {
        QStringList shown;
        bool defaultIsCancel = false;
        // liquidate() blocks while its dialog is open, so the click has to come from a timer that
        // fires in the dialog's own event loop. The locals captured by reference outlive it, as
        // the call returns only after the dialog closes.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                shown << label->text();
            // The default button is read in a first pass, before any click can close the dialog.
            const auto buttons = dialog->findChildren<QPushButton *>();
            for (const QPushButton *b : buttons) {
                if (b->text() == QStringLiteral("取消"))
                    defaultIsCancel = b->isDefault();
            }
            for (QPushButton *b : buttons) {
                if (b->text() == button)
                    b->click();
            }
        });
        QString message;
        const bool resolved = liquidate(ztbh, code, &text, &message);
        // contains() on a string list compares whole entries, so the number must be a label of its
        // own, not part of a sentence.
        EXPECT_TRUE(shown.contains(QString::number(ztbh)));
        EXPECT_TRUE(shown.contains(QString::number(code)));
        EXPECT_TRUE(shown.contains(text));
        EXPECT_TRUE(defaultIsCancel) << "Enter in the dialog changes nothing";
        const bool confirmed = button != QStringLiteral("取消");
        EXPECT_EQ(resolved, confirmed) << message.toStdString();
        EXPECT_EQ(openExceptions()->RecordCount(), confirmed ? before - 1 : before);
    }
}
