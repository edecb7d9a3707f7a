/*
 * Tests the ini reader and writer on real files in a folder of each test's own. The fixture writes
 * and reads raw bytes, so the checks cover line ends, byte order mark, comments and key order as
 * well as values. Two helpers fork children and collect their exit codes, for writers that compete
 * and for acting as another user. The failure tests check two things together: the error that is
 * raised and the file on disk staying as it was.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "hostapi/qvIniFile.h"
#include "platform/data/Exceptions.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
protected:
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next call; binary mode leaves CRLF alone.
    void write(const std::string &text) { std::ofstream(m_path, std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Members are built in order of declaration, so the folder has to stand before the two paths
    // derived from it.
    TestFolder m_folder{"qvini"};
    fs::path m_dir = m_folder.path();
    std::string m_path = (m_dir / "host.ini").string();
};

// Serves as user id and group id alike; chown, setgid and setuid take plain numbers and need no
// account behind them.
constexpr uid_t kNobody = 65534;

// Starts `body` in a child process (as `uid` when given; root only) and returns its pid; the
// child's exit code is body's result.
pid_t startChild(const std::function<int()> &body, int uid = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: after setuid has given up root, setgid would no longer be
        // permitted.
        if (uid >= 0 &&
            (setgid(static_cast<gid_t>(uid)) != 0 || setuid(static_cast<uid_t>(uid)) != 0))
            _exit(100);
        int code = 1;
        // An exception must not unwind into the child's copy of the test runner, so it ends as
        // exit code 2.
        try {
            code = body();
        } catch (...) {
            code = 2;
        }
        // _exit skips exit handlers and the flushing of buffers copied from the parent, which
        // would otherwise print pending test output twice.
        _exit(code);
    }
    return pid;
}

// The child's exit code, -1 when it did not exit normally.
int waitChild(pid_t pid) {
    int status = 0;
    // A failed fork gives -1, and waitpid(-1) would reap whichever child ends first, so that case
    // is answered before the call.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(IniFileTest, ReadsTextsAndIntegersInAnyCaseOfNames) {
    write(
        "; host settings\n[SysInfo]\nAccountDateStep = -1\nName= 长江 \n[LastSelect]\niCount=3\n"
        "Hex=0x1F\nDollar=$10\nBig=2147483648\nText=abc\n[sysinfo]\nAccountDateStep=9\n");
    TqvIniFile ini(m_path);
    EXPECT_TRUE(ini.FileExists());
    EXPECT_EQ(ini.ReadInteger("SYSINFO", "accountdatestep", 0), -1);  // the first section counts
    // The blanks on both sides of the value in the file are dropped.
    EXPECT_EQ(ini.ReadString("SysInfo", "Name", ""), "长江");
    EXPECT_EQ(ini.ReadInteger("LastSelect", "iCount", 0), 3);
    EXPECT_EQ(ini.ReadInteger("LastSelect", "Hex", 0), 31);
    // A dollar sign marks hexadecimal as in Pascal, so $10 is 16.
    EXPECT_EQ(ini.ReadInteger("LastSelect", "Dollar", 0), 16);
    // 2147483648 is one more than a 32-bit signed integer holds; the default comes back, not a
    // wrapped number.
    EXPECT_EQ(ini.ReadInteger("LastSelect", "Big", 7), 7);
    EXPECT_EQ(ini.ReadInteger("LastSelect", "Text", 7), 7);
    EXPECT_EQ(ini.ReadString("LastSelect", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nowhere", "iCount", "dflt"), "dflt");
    EXPECT_TRUE(ini.SectionExists("lastselect"));
    EXPECT_TRUE(ini.ValueExists("LastSelect", "TEXT"));
    EXPECT_FALSE(ini.ValueExists("LastSelect", "Missing"));
    // Key names come in file order and in the file's own spelling.
    EXPECT_EQ(ini.ReadSection("LastSelect"),
              (std::vector<std::string>{"iCount", "Hex", "Dollar", "Big", "Text"}));
}

TEST_F(IniFileTest, ReadIniValueKeepsTheValueWhenThereIsNone) {
    struct Case {
        const char *what;
        const char *content;  // nullptr: no file
        std::int32_t expected;
    } cases[] = {
        {"present", "[SysInfo]\nAccountDateStep=-2\n", -2},
        {"no file", nullptr, 0},
        {"no key", "[SysInfo]\nOther=1\n", 0},
        {"not a number", "[SysInfo]\nAccountDateStep=abc\n", 0},
        {"empty", "[SysInfo]\nAccountDateStep=\n", 0},
        {"binary garbage", "\x01\x02[Sys\xff\xfe\n=\n[\n", 0},
        {"key outside a section", "AccountDateStep=5\n[SysInfo]\n", 0},
        {"CRLF", "[SysInfo]\r\nAccountDateStep=4\r\n", 4},
        {"BOM", "\xEF\xBB\xBF[SysInfo]\nAccountDateStep=3", 3},
    };
    for (const Case &c : cases) {
        // Without this the "no file" case would read what the case before it wrote.
        fs::remove(m_path);
        if (c.content)
            write(c.content);
        // ReadIniValue assigns only when it finds a number, so this 0 is what the failing cases
        // must still hold afterwards.
        std::int32_t value = 0;
        ReadIniValue(m_path, "SysInfo", "AccountDateStep", value);
        EXPECT_EQ(value, c.expected) << c.what;
    }
    std::int32_t value = 0;
    ReadIniValue(m_dir.string(), "SysInfo", "AccountDateStep", value);  // a folder
    EXPECT_EQ(value, 0);
}

TEST_F(IniFileTest, ASaveKeepsEverythingElseAsItWas) {
    const std::string before =
        "\xEF\xBB\xBF; 主机设置\r\n[SysInfo]\r\nAccountDateStep=1\r\n"
        "  odd line without equals\r\n\r\n[LastSelect]\r\n# note\r\n"
        "iCount=1\r\nFieldName1=vc_name\r\n\r\n[Other]\r\nx = y \r\n";
    write(before);
    TqvIniFile ini(m_path);
    // Every write call reaches the disk by itself; the file is compared below without a flush or a
    // close.
    ini.WriteInteger("lastselect", "ICOUNT", 2);  // existing key, other case: keeps its spelling
    // A new key goes after the last filled line of its section, so FieldName2 lands before the
    // blank line above [Other], and it takes the file's CRLF.
    ini.WriteString("LastSelect", "FieldName2", "l_ztbh");
    ini.WriteString("NewSection", "Key", "值 with spaces");
    EXPECT_EQ(read(),
              "\xEF\xBB\xBF; 主机设置\r\n[SysInfo]\r\nAccountDateStep=1\r\n"
              "  odd line without equals\r\n\r\n[LastSelect]\r\n# note\r\n"
              "iCount=2\r\nFieldName1=vc_name\r\nFieldName2=l_ztbh\r\n\r\n[Other]\r\n"
              "x = y \r\n\r\n[NewSection]\r\nKey=值 with spaces\r\n");
    EXPECT_EQ(ini.ReadString("NewSection", "key", ""), "值 with spaces");
    // These three calls take back the three writes above, so anything else that differs was
    // changed by the saves.
    ini.DeleteKey("LastSelect", "FieldName2");
    ini.EraseSection("NewSection");
    ini.WriteInteger("LastSelect", "iCount", 1);
    EXPECT_EQ(read(), before + "\r\n");  // the separator line added before NewSection stays
}

TEST_F(IniFileTest, WritingCreatesAMissingFileAndRefusesWhatTheSyntaxCannotHold) {
    TqvIniFile ini(m_path);
    EXPECT_FALSE(ini.FileExists());
    // Only the first equals sign splits key from value, and a semicolon inside a value starts no
    // comment, so a=b;c comes back whole.
    ini.WriteString("LastSelect", "FieldValue1", "a=b;c");
    EXPECT_EQ(read(), "[LastSelect]\nFieldValue1=a=b;c\n");
    EXPECT_EQ(ini.ReadString("LastSelect", "FieldValue1", ""), "a=b;c");
    // Each of these would read back as something else: an equals sign would cut the key short, a
    // bracket would end the section name early and a line break would start a new line. They throw
    // and the file keeps its content.
    EXPECT_THROW(ini.WriteString("LastSelect", "Key=1", "v"), Exception);
    EXPECT_THROW(ini.WriteString("Last]Select", "Key", "v"), Exception);
    EXPECT_THROW(ini.WriteString("LastSelect", "Key", "line\nbreak"), Exception);
    EXPECT_THROW(ini.WriteString("LastSelect", "", "v"), Exception);
    EXPECT_EQ(read(), "[LastSelect]\nFieldValue1=a=b;c\n");
}

TEST_F(IniFileTest, ASymbolicLinkKeepsPointingAtTheSavedFile) {
    const std::string target = (m_dir / "real.ini").string();
    std::ofstream(target) << "[A]\nk=1\n";
    fs::create_symlink(target, m_path);
    // A save that renames a new file over this path would replace the link itself and leave k=1 in
    // the target, so both the link and the target are checked.
    TqvIniFile(m_path).WriteInteger("A", "k", 2);
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(TqvIniFile(target).ReadInteger("A", "k", 0), 2);
}

// A file-size limit makes the write fail as a full disk does: the old file stays whole and the
// failure is reported.
TEST_F(IniFileTest, AFailedSaveLeavesTheOldFileWholeAndReportsIt) {
    std::string before = "[LastSelect]\niCount=1\n";
    // Fifty lines bring the file to about 1 KB, far over the 64 bytes allowed below, so the save
    // is cut off partway.
    for (int i = 0; i < 50; ++i)
        before += "FieldName" + std::to_string(i) + "=value_" + std::to_string(i) + "\n";
    write(before);

    bool raised = false;
    {
        // The inner block ends the limit's lifetime before the checks that follow.
        const FileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        try {
            TqvIniFile(m_path).WriteInteger("LastSelect", "iCount", 2);
        } catch (const EOSError &e) {
            raised = true;
            EXPECT_NE(std::string(e.what()).find("保存设置文件"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(read(), before);
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(m_dir))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(IniFileTest, SeveralKeysGoInOneSave) {
    write("[LastSelect]\niCount=9\nFieldName9=x\n; note\n");
    TqvIniFile(m_path).WriteStrings("LastSelect",
                                    {{"iCount", "2"}, {"FieldName1", "a"}, {"fieldname9", "b"}});
    // Keys already present keep their place and spelling, so "fieldname9" updates FieldName9; new
    // keys follow the section's last line, here the note.
    EXPECT_EQ(read(), "[LastSelect]\niCount=2\nFieldName9=b\n; note\nFieldName1=a\n");
    // A batch stands or falls as a whole: the line break in the second value keeps the valid first
    // pair out too.
    EXPECT_THROW(TqvIniFile(m_path).WriteStrings("LastSelect", {{"ok", "1"}, {"bad", "a\nb"}}),
                 Exception);
    EXPECT_FALSE(TqvIniFile(m_path).ValueExists("LastSelect", "ok"));  // none of them
}

TEST_F(IniFileTest, TheDefaultFileIsIniFilename) {
    write("[LastSelect]\niCount=4\n");
    // The name is one process-wide string; left set, it would point later default-constructed
    // objects at this test's folder.
    IniFilename() = m_path;
    EXPECT_EQ(TqvIniFile().ReadInteger("LastSelect", "iCount", 0), 4);
    EXPECT_EQ(TqvIniFile().FileName(), m_path);
    IniFilename().clear();
    EXPECT_FALSE(TqvIniFile().FileExists());
}

}  // namespace

// Gives each writer and key a name of its own: writer 1 with key 12 makes w1_12, and the
// underscore keeps that apart from w11_2.
std::string writerKey(int writer, int key) {
    std::string name = "w";
    name.append(std::to_string(writer)).append(1, '_').append(std::to_string(key));
    return name;
}

// Writers in several processes, each saving keys of its own into one file at the same time,
// the first two several keys per save: every save reported as done is in the file afterwards.
TEST_F(IniFileTest, ConcurrentWritersInOtherProcessesLoseNoSave) {
    write("[Shared]\nkept=1\n");
    constexpr int kWriters = 6;
    constexpr int kBatchWriters = 2;
    constexpr int kKeys = 100;
    // The pipe is a starting gate. Nothing is written to it; the children block in read until no
    // write end is open any more, and read then returns 0 for end of file.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(startChild([&, w] {
            // A child that kept its own copy of the write end would wait for itself forever.
            close(start[1]);
            char go = 0;
            if (::read(start[0], &go, 1) < 0)  // all begin together, once the pipe closes
                return 3;
            TqvIniFile ini(m_path);
            for (int k = 0; k < kKeys; ++k) {
                // The batch writers save in pairs on odd k: k = 1 stores keys 0 and 1, k = 99
                // stores 98 and 99. kKeys has to stay even, or the last key would not be saved and
                // would count as missing.
                if (w >= kBatchWriters) {
                    ini.WriteInteger("Shared", writerKey(w, k), k);
                } else if (k % 2 == 1) {
                    ini.WriteStrings("Shared", {{writerKey(w, k - 1), std::to_string(k - 1)},
                                                {writerKey(w, k), std::to_string(k)}});
                }
            }
            return 0;
        }));
    }
    close(start[0]);
    // The gate opens once this end and the children's copies are closed.
    close(start[1]);
    // Every child has to be reaped before the file is read, or the count below would race with
    // saves still going on.
    for (const pid_t pid : writers)
        EXPECT_EQ(waitChild(pid), 0) << "a writer failed";

    const TqvIniFile ini(m_path);
    EXPECT_EQ(ini.ReadInteger("Shared", "kept", 0), 1);
    int missing = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeys; ++k) {
            // The default -1 equals none of the values 0 to 99, so a lost key cannot pass for a
            // saved one.
            if (ini.ReadInteger("Shared", writerKey(w, k), -1) != k)
                ++missing;
        }
    }
    EXPECT_EQ(missing, 0) << "of " << kWriters * kKeys << " saved keys";
}

TEST_F(IniFileTest, AWriteThatWouldPassTheSizeLimitIsRefusedAndChangesNothing) {
    const std::string before = "[SysInfo]\nAccountDateStep=-1\n";
    write(before);
    TqvIniFile ini(m_path);
    const std::string huge(17 * 1024 * 1024, 'x');
    try {
        // The section is not in the file yet, so even a half-done save would show as a new
        // [LastSelect] header.
        ini.WriteString("LastSelect", "FieldValue1", huge);
        FAIL() << "a 17 MiB value was saved";
    } catch (const EOSError &e) {
        EXPECT_EQ(e.code(), EFBIG) << e.what();
    }
    EXPECT_EQ(read(), before);
    // The same object must go on answering from the old content, not from the text that was
    // refused.
    EXPECT_EQ(ini.ReadInteger("SysInfo", "AccountDateStep", 0), -1);
    ini.WriteInteger("SysInfo", "AccountDateStep", 2);  // and the file stays usable
    EXPECT_EQ(ini.ReadInteger("SysInfo", "AccountDateStep", 0), 2);
}

// The folder is writable, so replacing the file would work; the file itself may not be written.
TEST_F(IniFileTest, AFileTheUserMayNotWriteIsNotReplaced) {
    const std::string before = "[SysInfo]\nAccountDateStep=1\n";
    // One key, or several in one save (the filter memory's).
    bool batch = false;
    // Gives 0 when the save went through, 1 when it was refused with EACCES and 2 for another
    // system error. The value doubles as the child's exit code below. The batch flag is captured
    // by reference, so setting it before a call picks the kind of save.
    auto attempt = [&] {
        try {
            TqvIniFile ini(m_path);
            if (batch)
                ini.WriteStrings("SysInfo", {{"AccountDateStep", "5"}, {"Other", "1"}});
            else
                ini.WriteInteger("SysInfo", "AccountDateStep", 5);
            return 0;
        } catch (const EOSError &e) {
            return e.code() == EACCES ? 1 : 2;
        }
    };

    // Read-only: for everyone, root included.
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const bool b : {false, true}) {
        batch = b;
        write(before);
        fs::permissions(m_path, readOnly);
        EXPECT_EQ(attempt(), 1) << "0: saved, 2: another error; batch " << b;
        EXPECT_EQ(read(), before);
        EXPECT_EQ((fs::status(m_path).permissions() & fs::perms::all), readOnly);
        // Deleting needs write permission on the folder, not on the file, so this works on the
        // read-only file.
        fs::remove(m_path);
    }
    batch = false;

    // Another user's file, in a folder this user may write: refused; this user's own: saved.
    if (geteuid() != 0)
        GTEST_SKIP() << "the other-user case needs root to act as another user";
    write(before);
    // The folder goes to the child's user, so that the file's own owner and mode are what stands
    // in the way.
    ASSERT_EQ(chown(m_dir.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(waitChild(startChild(attempt, kNobody)), 1) << "0: saved, 2: another error";
    EXPECT_EQ(read(), before);
    // Only the file's owner changes between the two attempts, so their different results come from
    // that alone.
    ASSERT_EQ(chown(m_path.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(waitChild(startChild(attempt, kNobody)), 0);
    EXPECT_EQ(TqvIniFile(m_path).ReadInteger("SysInfo", "AccountDateStep", 0), 5);
}
