// The host's settings block against other processes: a name no one can take first, removal when
// the host is ended by a signal, and the clearing of blocks that ended hosts left behind.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "host/app/HostSettingsBlock.h"
#include "tests/support/HostBlock.h"

namespace {

constexpr uid_t kNobody = 65534;

bool ObjectExists(const std::string &name) {
    const int fd = shm_open(name.c_str(), O_RDONLY | O_NONBLOCK, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// A host in a child process: it makes its block, reports the name through a pipe, then runs
// `then` (by default it waits to be ended).
class ChildHost {
public:
    explicit ChildHost(const std::function<void()> &then = [] { pause(); }) {
        int channel[2];
        if (pipe(channel) != 0)
            throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            close(channel[0]);
            try {
                HostSettingsBlock block;
                const std::string &name = block.name();
                if (::write(channel[1], name.data(), name.size()) < 0)
                    _exit(2);
                close(channel[1]);
                then();
            } catch (...) {
                _exit(3);
            }
            _exit(0);
        }
        close(channel[1]);
        char buffer[128];
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        close(channel[0]);
        if (n > 0)
            m_name.assign(buffer, static_cast<std::size_t>(n));
    }
    ~ChildHost() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            wait();
        }
    }
    ChildHost(const ChildHost &) = delete;
    ChildHost &operator=(const ChildHost &) = delete;

    // The wait status once the child has ended.
    int wait() {
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid)
            m_pid = -1;
        return status;
    }
    // Waits until the child has ended but leaves it unreaped: its id still answers kill(0).
    void waitUnreaped() {
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
    }
    pid_t pid() const { return m_pid; }
    const std::string &name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

}  // namespace

TEST(HostSettingsBlock, TakesARandomHandleSoANameMadeFirstByAnotherUserDoesNotStopIt) {
    // What another user could make in advance: the name after this process's id.
    const std::int64_t pid = getpid();
    HostBlock squatter(pid);
    if (geteuid() == 0) {
        ASSERT_EQ(fchown(squatter.fd(), kNobody, kNobody), 0);
    }
    struct stat before {};
    ASSERT_EQ(fstat(squatter.fd(), &before), 0);

    HostSettingsBlock first;
    HostSettingsBlock second;
    EXPECT_NE(first.applicationHandle(), pid);
    EXPECT_GT(first.applicationHandle(), 0);
    EXPECT_NE(first.applicationHandle(), second.applicationHandle());
    EXPECT_EQ(first.name(), BlockName(first.applicationHandle()));

    const int fd = shm_open(first.name().c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    close(fd);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, static_cast<off_t>(kSharedSettingsSize));
    // The other user's object is neither used nor removed.
    const int squatted = shm_open(squatter.name().c_str(), O_RDONLY, 0);
    ASSERT_GE(squatted, 0) << "the object made first was removed";
    struct stat after {};
    ASSERT_EQ(fstat(squatted, &after), 0);
    close(squatted);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(HostSettingsBlock, AHostEndedBySignalRemovesItsBlockAndEndsByThatSignal) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ChildHost host;
        ASSERT_FALSE(host.name().empty()) << strsignal(signal);
        ASSERT_TRUE(ObjectExists(host.name())) << strsignal(signal);
        ASSERT_EQ(kill(host.pid(), signal), 0);
        const int status = host.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_FALSE(ObjectExists(host.name())) << strsignal(signal) << " left " << host.name();
    }
}

TEST(HostSettingsBlock, AHostRemovesOnlyTheBlocksOfItsUsersEndedHosts) {
    // Ended by SIGKILL, which no one can catch: one reaped, one not yet.
    ChildHost killed;
    ASSERT_FALSE(killed.name().empty());
    kill(killed.pid(), SIGKILL);
    killed.wait();
    ChildHost zombie;
    ASSERT_FALSE(zombie.name().empty());
    kill(zombie.pid(), SIGKILL);
    zombie.waitUnreaped();
    ChildHost live;
    ASSERT_FALSE(live.name().empty());
    HostBlock notAHosts(UniqueApplicationHandle());  // no record of a creator: not ours to judge
    // An ended host's block that belongs to another user is that user's to clear.
    std::string foreign;
    if (geteuid() == 0) {
        ChildHost other;
        kill(other.pid(), SIGKILL);
        other.wait();
        foreign = other.name();
        const int fd = shm_open(foreign.c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchown(fd, kNobody, kNobody), 0);
        close(fd);
    }
    ASSERT_TRUE(ObjectExists(killed.name()));
    ASSERT_TRUE(ObjectExists(zombie.name()));

    EXPECT_GE(RemoveStaleHostBlocks(), 2);
    EXPECT_FALSE(ObjectExists(killed.name())) << "the ended host's block stayed";
    EXPECT_FALSE(ObjectExists(zombie.name())) << "the unreaped host's block stayed";
    EXPECT_TRUE(ObjectExists(live.name())) << "a live host's block was removed";
    EXPECT_TRUE(ObjectExists(notAHosts.name()));
    if (!foreign.empty()) {
        EXPECT_TRUE(ObjectExists(foreign)) << "another user's block was removed";
        shm_unlink(foreign.c_str());
    }
}
