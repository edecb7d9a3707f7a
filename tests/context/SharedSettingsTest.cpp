/*
 * Exercises the life of the shared-memory settings block behind an application handle, and the
 * conversion between host colour numbers and QColor. A test usually plays the host itself: it
 * takes a fresh handle, builds a HostBlock under it, sets colours, size, mode or owner, then opens
 * the block and reads it through ReadSharedColor or SharedSettings. The open block is state of the
 * whole process, so a test that opens one here holds a Closer, while checks that need another user
 * or process run in a forked child.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <functional>
#include <optional>

#include "context/HostColor.h"
#include "context/SharedSettings.h"
#include "platform/data/Exceptions.h"
#include "tests/support/HostBlock.h"

namespace {

// The figure includes "." and ".." and the descriptor opendir itself holds, so only the difference
// between two calls means anything.
int openDescriptors() {
    int count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// Closes the block even when an ASSERT leaves the test early, so the next test does not start with
// one already open.
struct Closer {
    ~Closer() { CloseSharedSettings(); }
};

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process, as user `uid` when given (root only); its result is the
// child's exit code, -1 when it died of a signal.
int inChildProcess(const std::function<int()> &body, std::optional<uid_t> uid = std::nullopt) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused. Exit
        // code 100 keeps a failed switch apart from the results of `body`.
        if (uid && (setgid(*uid) != 0 || setuid(*uid) != 0))
            _exit(100);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice. A gtest failure noted in the child is lost to the
        // parent, so `body` has to report through its return value.
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(HostColor, ReadsRedFromTheLowByteAndIgnoresTheHighByte) {
    EXPECT_EQ(HostColorToQColor(0x000000FF), QColor(255, 0, 0));
    // Read from the top, the bytes are unused, blue, green, red: D7 is blue 215, and the two FF
    // bytes are green and red.
    EXPECT_EQ(HostColorToQColor(0x00D7FFFF), QColor(255, 255, 215));
    EXPECT_EQ(HostColorToQColor(0x00F0CAA6), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(HostColorToQColor(0xFF808000), QColor(0, 0x80, 0x80));
    EXPECT_EQ(QColorToHostColor(QColor(0xA6, 0xCA, 0xF0)), 0x00F0CAA6u);
}

TEST(SharedSettings, OpensTheHostsBlockAndReadsItsColours) {
    Closer closer;
    const std::int64_t handle = UniqueApplicationHandle();
    HostBlock host(handle);
    // Each field gets a different colour, mostly with a single channel set, so a field read at the
    // wrong offset or with red and blue swapped shows up. 0x00040506 gives red 6, green 5, blue 4.
    host.block().PanelBackColor = 0x00C0B0A0;
    host.block().GridBackColor = 0x00000001;
    host.block().GridAltBackColor = 0x00000200;
    host.block().GridSelBackColor = 0x00030000;
    host.block().GridPendingFontColor = 0x00040506;

    OpenSharedSettings(handle);
    ASSERT_NE(SharedSettings(), nullptr);
    EXPECT_EQ(ReadSharedColor(SharedColor::PanelBack), QColor(0xA0, 0xB0, 0xC0));
    EXPECT_EQ(ReadSharedColor(SharedColor::GridBack), QColor(1, 0, 0));
    EXPECT_EQ(ReadSharedColor(SharedColor::GridAltBack), QColor(0, 2, 0));
    EXPECT_EQ(ReadSharedColor(SharedColor::GridSelBack), QColor(0, 0, 3));
    EXPECT_EQ(ReadSharedColor(SharedColor::GridPendingFont), QColor(6, 5, 4));

    // The host changes a colour: the next read sees it.
    host.block().PanelBackColor = 0x000000FF;
    EXPECT_EQ(ReadSharedColor(SharedColor::PanelBack), QColor(255, 0, 0));

    CloseSharedSettings();
    EXPECT_EQ(SharedSettings(), nullptr);
    EXPECT_TRUE(BlockExists(handle)) << "the host's block stays the host's";
}

TEST(SharedSettings, CreatesAZeroFilledPrivateBlockWhenTheHostHasNone) {
    Closer closer;
    const std::int64_t handle = UniqueApplicationHandle();
    ASSERT_FALSE(BlockExists(handle));
    OpenSharedSettings(handle);
    ASSERT_NE(SharedSettings(), nullptr);

    // Looks the block up by name, apart from the module's own mapping, to check the size and mode
    // of the object itself.
    const int fd = shm_open(BlockName(handle).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    close(fd);
    EXPECT_EQ(info.st_size, 352);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto *bytes = reinterpret_cast<const unsigned char *>(SharedSettings());
    for (std::size_t i = 0; i < kSharedSettingsSize; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(ReadSharedColor(SharedColor::PanelBack), QColor(Qt::black));

    OpenSharedSettings(handle + 1);  // already open: nothing changes
    EXPECT_FALSE(BlockExists(handle + 1));

    // The second call finds nothing open and must do no harm; the Closer adds a third.
    CloseSharedSettings();
    CloseSharedSettings();
    EXPECT_FALSE(BlockExists(handle)) << "a block the module made for itself goes with it";
}

TEST(SharedSettings, RefusesABlockThatIsTooSmallOrForeignAndKeepsNothingOpen) {
    Closer closer;
    // Taken before any HostBlock exists. The scopes below release theirs before the second count,
    // so a surplus there is a descriptor that a refused open left behind.
    const int before = openDescriptors();
    {
        const std::int64_t handle = UniqueApplicationHandle();
        HostBlock tiny(handle, 100);
        try {
            OpenSharedSettings(handle);
            FAIL() << "a 100-byte block was accepted";
        } catch (const EOSError &error) {
            // The message has to name both the size found, 100, and the size wanted, 352.
            EXPECT_NE(std::string(error.what()).find("100"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("352"), std::string::npos) << error.what();
        }
        EXPECT_EQ(SharedSettings(), nullptr);
    }
    // Only root can give a block to another user, so this part is passed over for anyone else.
    if (geteuid() == 0) {
        const std::int64_t handle = UniqueApplicationHandle();
        HostBlock foreign(handle);
        ASSERT_EQ(fchown(foreign.fd(), 4242, 4242), 0);
        EXPECT_THROW(OpenSharedSettings(handle), EOSError);
        EXPECT_EQ(SharedSettings(), nullptr);
    }
    EXPECT_EQ(openDescriptors(), before);
    // After a failed open the block can still be opened once the fault is gone.
    const std::int64_t handle = UniqueApplicationHandle();
    HostBlock fine(handle);
    OpenSharedSettings(handle);
    EXPECT_NE(SharedSettings(), nullptr);
}

TEST(SharedSettings, RefusesABlockThatItsGroupOrOthersMayWrite) {
    Closer closer;
    const struct {
        // 0620 and 0602 test the group's and the others' write bit one at a time. 0644 shows that
        // being readable by everyone is no ground for refusal.
        mode_t mode;
        bool accepted;
    } cases[] = {{0666, false}, {0620, false}, {0602, false}, {0644, true}, {0600, true}};
    for (const auto &c : cases) {
        const std::int64_t handle = UniqueApplicationHandle();
        HostBlock host(handle);
        host.block().PanelBackColor = 0x000000FF;
        ASSERT_EQ(fchmod(host.fd(), c.mode), 0);
        if (c.accepted) {
            EXPECT_NO_THROW(OpenSharedSettings(handle)) << std::oct << c.mode;
            EXPECT_EQ(ReadSharedColor(SharedColor::PanelBack), QColor(255, 0, 0));
        } else {
            try {
                OpenSharedSettings(handle);
                ADD_FAILURE() << "a block of mode " << std::oct << c.mode << " was accepted";
            } catch (const EOSError &error) {
                // "写入" means "write"; looking for it makes sure that the refusal is about the mode
                // and not, say, the size.
                EXPECT_NE(std::string(error.what()).find("写入"), std::string::npos)
                    << error.what();
            }
            EXPECT_EQ(SharedSettings(), nullptr);
        }
        // Needed on each turn: an open while a block is already open changes nothing, so the next
        // handle would be ignored.
        CloseSharedSettings();
    }
}

TEST(SharedSettings, OpensABlockItsOwnerMayOnlyRead) {
    const std::int64_t handle = UniqueApplicationHandle();
    HostBlock host(handle);
    host.block().GridBackColor = 0x00123456;
    // With mode 0400 even the owner cannot open the block for writing, so the open succeeds only
    // if it can do without write access.
    ASSERT_EQ(fchmod(host.fd(), 0400), 0);
    // Root may open anything: the owner without write permission is another user then.
    std::optional<uid_t> owner;
    if (geteuid() == 0) {
        // The block and the child get the same user, because a block owned by someone else is
        // refused.
        ASSERT_EQ(fchown(host.fd(), kNobody, kNobody), 0);
        owner = kNobody;
    }
    const int result = inChildProcess(
        [&] {
            try {
                OpenSharedSettings(handle);
            } catch (const EOSError &) {
                return 1;
            }
            const bool read = ReadSharedColor(SharedColor::GridBack) == QColor(0x56, 0x34, 0x12);
            CloseSharedSettings();
            return read ? 0 : 2;
        },
        owner);
    EXPECT_EQ(result, 0) << "1: refused, 2: wrong colour";
}

TEST(SharedSettings, ABlockCutByAnotherProcessReadsAsZerosInsteadOfFaulting) {
    Closer closer;
    const std::int64_t handle = UniqueApplicationHandle();
    HostBlock host(handle);
    host.block().GridBackColor = 0x00FFFFFF;
    OpenSharedSettings(handle);
    ASSERT_EQ(ReadSharedColor(SharedColor::GridBack), QColor(Qt::white));

    const std::string name = BlockName(handle);
    // Cuts or grows the block from a forked child, as a foreign process would. The mapping in this
    // process stays as it is and learns nothing of the change.
    auto resize = [&name](off_t size) {
        return inChildProcess([&name, size] {
            const int fd = shm_open(name.c_str(), O_RDWR, 0);
            return fd >= 0 && ftruncate(fd, size) == 0 ? 0 : 1;
        });
    };
    ASSERT_EQ(resize(0), 0);
    // Touching a mapped page beyond the end of its object normally raises SIGBUS, which would end
    // the test run; the read must give zeros, hence black.
    EXPECT_EQ(ReadSharedColor(SharedColor::GridBack), QColor(Qt::black));
    ASSERT_NE(SharedSettings(), nullptr);
    // The same holds for a plain access through the pointer, without ReadSharedColor in between.
    EXPECT_EQ(SharedSettings()->GridPendingFontColor, 0u);

    ASSERT_EQ(resize(260), 0);  // up to just before the alternating rows' colour
    EXPECT_EQ(ReadSharedColor(SharedColor::GridAltBack), QColor(Qt::black));
}
