// Opening an exception from the progress view's list as a user does (double click, Enter) on a
// real SQLite demo database: the clearing library asks, resolves through the business service
// and the list reloads without the entry; a database that refuses is left as it was.

#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "host/service/DemoData.h"
#include "host/service/SqlBusinessService.h"
#include "listframe/BaseListFrame.h"
#include "platform/widgets/DBGridEh.h"
#include "progress/ProgressUnitState.h"
#include "progress/qvProgressFrame.h"
#include "tests/progress/FrameFixture.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/LiquidateConfirm.h"

namespace {

// Fingerprint of the whole database file, compared before and after a test to show that not one
// byte was written. A file that cannot be opened gives an empty array.
QByteArray checksum(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

class ExceptionClearing : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("demo.sqlite"));
        // The whole part of the current date number, so the demo data is made for today.
        day = static_cast<std::int32_t>(std::trunc(oleDateNow()));
        createDemoDatabase(path, {60, 6, 7, day, 30});
        confirm = std::make_unique<LiquidateConfirm>();
        ASSERT_TRUE(confirm->installed());
    }
    // The frame goes first because it uses the service. The global service is then pointed back at
    // the fixture's own before the SQL service is destroyed, so it does not refer to a dead
    // object. The immutable flag must be off before the temporary folder is destroyed with the
    // fixture, or the file could not be deleted.
    void TearDown() override {
        frame.reset();
        releaseFrameUnits();
        confirm.reset();
        SetBusinessService(&this->service);
        sql.reset();
        if (immutable)
            setImmutable(path, false);
        FrameFixture::TearDown();
    }

    // Called by the tests and not by SetUp, so that a test can first change the file's permissions
    // or take its checksum. The window must be active at the end, because key events are part of
    // the tests.
    void showFrame() {
        DatabaseSettings settings;
        settings.database = path;
        sql = std::make_unique<SqlBusinessService>(
            ServiceCatalogue::loadFile(QDir(QCoreApplication::applicationDirPath())
                                           .filePath(QStringLiteral("catalogue.xml"))
                                           .toStdString()),
            settings);
        SetBusinessService(sql.get());
        frame = std::make_unique<TFrameProgress>();
        frame->resize(900, 700);
        frame->InitFrame(true);
        frame->LoadProgress();
        frame->show();
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    TDataSet &exceptions() { return frame->dsProcessException; }
    TDBGridEh *grid() { return frame->DataFrame->DBGridEh1(); }

    // The first listed record whose code the clearing library handles, made current.
    int firstReservedRecord() {
        // Stops on the record it finds and leaves it current. The tests rely on this when they
        // read its key with GetNodeID right afterwards.
        for (std::int64_t recNo = 1; recNo <= exceptions().RecordCount(); ++recNo) {
            exceptions().setRecNo(recNo);
            const auto code = exceptions().FieldByName("l_errCode").Value().toInt();
            if (code >= -90020 && code <= -90001)
                return static_cast<int>(recNo);
        }
        return -1;
    }
    // Grid row 0 is the title row, so a record's row is its distance from the top record plus one:
    // with record 1 on top, record 3 is in row 3. The cell's rectangle is in grid coordinates and
    // has to be mapped to the viewport, which receives the mouse events. The record must be
    // scrolled into view.
    QPoint rowPoint(int recNo) {
        const int col =
            grid()->DataColToGridCol(frame->DataFrame->FindColumn("vc_name", false)->Index());
        const int row = static_cast<int>(recNo - grid()->TopRecNo()) + 1;
        return grid()->viewport()->mapFrom(grid(), grid()->CellRect(col, row).center());
    }
    void doubleClick(int recNo) {
        const QPoint at = rowPoint(recNo);
        // The events sent by QTest do not move the real pointer, so it is placed on the row as
        // well.
        QCursor::setPos(grid()->viewport()->mapToGlobal(at));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
    }
    // Looks for the full key of account set, code and text. The check for an active dataset comes
    // first because a reload without records leaves it closed.
    bool listed(const Variant &key) {
        return exceptions().Active() &&
               exceptions().Locate("l_ztbh;l_errCode;vc_error", key, {.caseInsensitive = true});
    }

    QTemporaryDir folder;
    QString path;
    std::int32_t day = 0;
    // Set when a test has made the file immutable, so that TearDown knows to undo it.
    bool immutable = false;
    std::unique_ptr<SqlBusinessService> sql;
    std::unique_ptr<TFrameProgress> frame;
    std::unique_ptr<LiquidateConfirm> confirm;
};

TEST_F(ExceptionClearing, DoubleClickAndEnterResolveTheEntry) {
    showFrame();
    const std::int64_t before = exceptions().RecordCount();
    const int recNo = firstReservedRecord();
    ASSERT_GT(recNo, 0) << "the demo data has exceptions the clearing library handles";
    const Variant first = frame->DataFrame->GetNodeID();

    doubleClick(recNo);
    ASSERT_EQ(confirm->asked().size(), 1u);
    // The first part of the key is the account set, so the dialog asked about the entry that was
    // clicked.
    EXPECT_EQ(Variant(confirm->asked()[0].accountSet), first[0]);
    EXPECT_EQ(exceptions().RecordCount(), before - 1);
    EXPECT_FALSE(listed(first)) << "the resolved entry is gone";
    EXPECT_TRUE(messages.empty());

    // The reload has moved the records up, so the next entry is searched for again and the old
    // record number is not reused.
    const int next = firstReservedRecord();
    ASSERT_GT(next, 0);
    const Variant second = frame->DataFrame->GetNodeID();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rowPoint(next));
    QTest::keyClick(grid(), Qt::Key_Return);
    ASSERT_EQ(confirm->asked().size(), 2u);
    EXPECT_EQ(exceptions().RecordCount(), before - 2);
    EXPECT_FALSE(listed(second));
}

TEST_F(ExceptionClearing, AReadOnlyDatabaseSaysWhyAndStaysUnchanged) {
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Permission bits do not stop root from writing, so the immutable flag is used there. Where
    // the file system lacks it, nothing would refuse the write and the test could prove nothing.
    if (::geteuid() == 0) {
        immutable = setImmutable(path, true);
        if (!immutable)
            GTEST_SKIP() << "running as root on a file system without the immutable flag";
    }
    // Taken before the service opens the file, so that a write on opening would be noticed too.
    const QByteArray sum = checksum(path);
    showFrame();
    const std::int64_t before = exceptions().RecordCount();
    const int recNo = firstReservedRecord();
    ASSERT_GT(recNo, 0);
    const Variant key = frame->DataFrame->GetNodeID();

    doubleClick(recNo);
    // The question still comes up: the database refuses when the answer is carried out, not
    // before.
    ASSERT_EQ(confirm->asked().size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "处理出错");
    EXPECT_NE(messages[0].text.find("不允许写入"), std::string::npos) << messages[0].text;
    EXPECT_EQ(exceptions().RecordCount(), before);
    EXPECT_TRUE(listed(key));
    // The SQL service is gone before the file is read, so the checksum covers everything it may
    // have written.
    sql.reset();
    SetBusinessService(&this->service);
    EXPECT_EQ(checksum(path), sum);
}

TEST_F(ExceptionClearing, DecliningLeavesTheFileUnchanged) {
    const QByteArray sum = checksum(path);
    // Set before the double click, since the dialog is answered while that call is still running.
    confirm->setAnswer(false);
    showFrame();
    const std::int64_t before = exceptions().RecordCount();
    const int recNo = firstReservedRecord();
    ASSERT_GT(recNo, 0);
    doubleClick(recNo);
    ASSERT_EQ(confirm->asked().size(), 1u);
    EXPECT_EQ(exceptions().RecordCount(), before);
    EXPECT_TRUE(messages.empty());
    sql.reset();
    SetBusinessService(&this->service);
    EXPECT_EQ(checksum(path), sum);
}

}  // namespace
