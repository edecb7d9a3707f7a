/*
 * Checks that a service on an SQLite file under a read-only mount still answers reads and refuses
 * writes with a message naming the file. The databases are made through the writable folder first,
 * then read through the mount, once in each journal mode.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QFile>
#include <filesystem>

#include "ServiceFixture.h"

namespace {

// The demo database in a folder that is then bind-mounted read-only elsewhere (root only).
class ReadOnlyMount : public ServiceFixture {
protected:
    // Unmounts before the base class tears down; MNT_DETACH succeeds even while a file there is
    // still open.
    void TearDown() override {
        if (m_mounted)
            ::umount2(m_mount.c_str(), MNT_DETACH);
        ServiceFixture::TearDown();
    }

    // False when this process may not mount.
    bool mountReadOnly() {
        m_mount = (m_dir / "ro").string();
        std::filesystem::create_directories(m_mount);
        const std::string source = (m_dir / "rw").string();
        // Two calls are needed because Linux ignores MS_RDONLY on the call that creates a bind
        // mount; only the remount applies it.
        if (::mount(source.c_str(), m_mount.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        // Set before the remount, so that a refused remount still leaves TearDown a mount to
        // detach.
        m_mounted = true;
        return ::mount(nullptr, m_mount.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }

    std::string m_mount;
    bool m_mounted = false;
};

TEST_F(ReadOnlyMount, ReadsWorkAndWritesAreRefusedWithAMessage) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a folder read-only needs root";
    std::filesystem::create_directories(m_dir / "rw");
    // WAL is the harder case: SQLite normally wants a writable -shm file beside the database even
    // to read it.
    struct Case {
        const char *file;
        const char *journalMode;
    } cases[] = {{"wal.db", "WAL"}, {"delete.db", "DELETE"}};
    for (const Case &c : cases) {
        const QString file = QString::fromStdString((m_dir / "rw" / c.file).string());
        DemoDataOptions options;
        options.accountSets = 50;
        options.businessDate = kDate;
        createDemoDatabase(file, options);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        // WAL mode is stored in the database file, so it still holds when the service opens the
        // file later.
        const std::string mode = std::string("PRAGMA journal_mode = ") + c.journalMode;
        EXPECT_EQ(sqlite3_exec(db, mode.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    if (!mountReadOnly())
        GTEST_SKIP() << "this system refuses a read-only bind mount";

    for (const Case &c : cases) {
        const QString file = QString::fromStdString(m_mount + "/" + c.file);
        auto s = service(file);
        const RecordsetPtr rs = run(*s, "ProcessOverview", "<Param Ywrq=\"46013\"/>");
        ASSERT_TRUE(rs) << c.file;
        // One row for each of the 50 account sets created above.
        EXPECT_EQ(rs->RecordCount(), 50) << c.file;
        std::string reply, error;
        EXPECT_LT(s->call("Liquidate_Exception",
                          "<Param Ywrq=\"46013\" Ztbh=\"1\" ErrCode=\"-1\" ErrText=\"x\"/>", reply,
                          error),
                  0);
        // The path expected is the one under the mount, which the service was given, not the
        // writable source folder.
        EXPECT_NE(error.find("数据库文件位于只读的文件系统上，不能写入：" + file.toStdString()),
                  std::string::npos)
            << error;
        // The same service object is used again: a refused write must not leave its connection
        // unable to read.
        EXPECT_TRUE(run(*s, "ProcessOverview", "<Param Ywrq=\"46013\"/>")) << "and reads again";
    }
}

}  // namespace
