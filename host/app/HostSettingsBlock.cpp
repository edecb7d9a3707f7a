#include "host/app/HostSettingsBlock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QVariant>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "hostapi/qvIniFile.h"
#include "platform/data/Exceptions.h"

namespace {

std::string hexColor(std::uint32_t color) {
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", color);
    return text;
}

void loadColor(TqvIniFile &ini, const char *key, std::uint32_t &color, bool &missing) {
    if (!ini.ValueExists("Colors", key)) {
        missing = true;
        return;
    }
    color = static_cast<std::uint32_t>(
        ini.ReadInteger("Colors", key, static_cast<std::int32_t>(color)));
}

[[noreturn]] void raise(const QString &what, int code) {
    throw EOSError(
        what.toStdString() + "：" + std::error_code(code, std::generic_category()).message(), code);
}

constexpr char kNamePrefix[] = "GlobalMemoryVariantOf";

// Written at the start of the host's part of the block: who made it.
struct BlockCreator {
    char magic[8];
    std::int64_t pid;
    std::uint64_t startTicks;  // the process's start time since boot, so a reused id shows
    std::uint64_t program;     // hash of the creator's executable: a host clears its own kind only
};
static_assert(sizeof(BlockCreator) <= sizeof(SharedSettingsBlock::hostArea0));
constexpr char kCreatorMagic[8] = {'q', 'v', 'h', 'o', 's', 't', '\2', '\0'};

// FNV-1a of this process's executable path: hosts of another installation, or tests, leave
// each other's blocks alone.
std::uint64_t programHash() {
    static const std::uint64_t hash = [] {
        char path[4096];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
        std::uint64_t h = 14695981039346656037ULL;
        for (ssize_t i = 0; i < n; ++i)
            h = (h ^ static_cast<unsigned char>(path[i])) * 1099511628211ULL;
        return h;
    }();
    return hash;
}

struct ProcessStat {
    char state = '?';
    std::uint64_t startTicks = 0;  // 0: unknown
};

// Fields 3 and 22 of /proc/<pid>/stat.
ProcessStat processStat(std::int64_t pid) {
    ProcessStat stat;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return stat;
    const auto end = line.rfind(')');  // the command name may hold spaces and parentheses
    if (end == std::string::npos)
        return stat;
    std::istringstream fields(line.substr(end + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field))
            return stat;
        if (i == 3)
            stat.state = field.front();
    }
    stat.startTicks = std::strtoull(field.c_str(), nullptr, 10);
    return stat;
}

bool creatorGone(const BlockCreator &creator) {
    if (creator.pid <= 0)
        return true;
    if (kill(static_cast<pid_t>(creator.pid), 0) != 0 && errno == ESRCH)
        return true;
    // The id lives, but it may be an ended process not yet reaped, or another process by now.
    const ProcessStat now = processStat(creator.pid);
    return now.state == 'Z' ||
           (creator.startTicks != 0 && now.startTicks != 0 && now.startTicks != creator.startTicks);
}

std::int64_t randomHandle() {
    std::uint64_t value = 0;
    if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        const int code = errno;  // before the translation, which may change it
        raise(QCoreApplication::translate("HostSettingsBlock", "无法生成共享设置块的名称"), code);
    }
    // Positive and not 0: the module reads the handle as a signed 64-bit number.
    return static_cast<std::int64_t>(value & 0x7FFFFFFFFFFFFFFFULL) | 1;
}

// What the signal handler removes; prepared while the block is made, as the handler can
// neither allocate nor format. One block per process is the host's: the first made.
char g_signalName[96] = {};
volatile sig_atomic_t g_signalArmed = 0;
const void *g_signalOwner = nullptr;
struct sigaction g_previous[3];
constexpr int kEndSignals[3] = {SIGTERM, SIGHUP, SIGINT};

void removeBlockAndEnd(int signal) {
    if (g_signalArmed)
        shm_unlink(g_signalName);  // in glibc: the name on the stack and unlink(2)
    // SA_RESETHAND restored the default action: ended by the same signal, as without us.
    ::raise(signal);
}

void armSignalRemoval(const void *owner, const std::string &name) {
    if (g_signalOwner)
        return;
    g_signalOwner = owner;
    std::snprintf(g_signalName, sizeof g_signalName, "%s", name.c_str());
    g_signalArmed = 1;
    struct sigaction action {};
    action.sa_handler = removeBlockAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) {
        sigaction(kEndSignals[i], nullptr, &g_previous[i]);
        // A host started with a signal ignored (SIGHUP under nohup) keeps ignoring it.
        if (g_previous[i].sa_handler != SIG_IGN)
            sigaction(kEndSignals[i], &action, nullptr);
    }
}

void disarmSignalRemoval(const void *owner) {
    if (g_signalOwner != owner)
        return;
    g_signalOwner = nullptr;
    for (int i = 0; i < 3; ++i)
        sigaction(kEndSignals[i], &g_previous[i], nullptr);
    g_signalArmed = 0;
}

}  // namespace

HostColors LoadHostColors(const std::string &iniPath) {
    HostColors colors;
    TqvIniFile ini(iniPath);
    bool missing = false;
    loadColor(ini, "PanelBackColor", colors.panelBack, missing);
    loadColor(ini, "GridBackColor", colors.gridBack, missing);
    loadColor(ini, "GridAltBackColor", colors.gridAltBack, missing);
    loadColor(ini, "GridSelBackColor", colors.gridSelBack, missing);
    loadColor(ini, "GridPendingFontColor", colors.gridPendingFont, missing);
    if (missing) {
        try {
            ini.WriteString("Colors", "PanelBackColor", hexColor(colors.panelBack));
            ini.WriteString("Colors", "GridBackColor", hexColor(colors.gridBack));
            ini.WriteString("Colors", "GridAltBackColor", hexColor(colors.gridAltBack));
            ini.WriteString("Colors", "GridSelBackColor", hexColor(colors.gridSelBack));
            ini.WriteString("Colors", "GridPendingFontColor", hexColor(colors.gridPendingFont));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "qvhost: %s\n",
                         QCoreApplication::translate("HostSettingsBlock", "无法写入颜色设置：%1")
                             .arg(QString::fromUtf8(e.what()))
                             .toUtf8()
                             .constData());
        }
    }
    return colors;
}

HostSettingsBlock::HostSettingsBlock() {
    int fd = -1;
    // A clash with an existing object is all but impossible: drawn anew, not taken over.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        m_handle = randomHandle();
        m_name = SharedSettingsName(m_handle);
        fd = shm_open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int code = errno;  // before the translation, which may change it
        raise(QCoreApplication::translate("HostSettingsBlock", "无法创建共享设置块“%1”")
                  .arg(QString::fromStdString(m_name)),
              code);
    }
    // The mode asked for passes through the umask; the block is the owner's alone either way.
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(kSharedSettingsSize)) != 0) {
        const int code = errno;
        close(fd);
        shm_unlink(m_name.c_str());
        raise(QCoreApplication::translate("HostSettingsBlock", "无法创建共享设置块“%1”")
                  .arg(QString::fromStdString(m_name)),
              code);
    }
    void *view = mmap(nullptr, kSharedSettingsSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        const int code = errno;
        close(fd);
        shm_unlink(m_name.c_str());
        raise(QCoreApplication::translate("HostSettingsBlock", "无法映射共享设置块“%1”")
                  .arg(QString::fromStdString(m_name)),
              code);
    }
    m_fd = fd;
    m_block = static_cast<SharedSettingsBlock *>(view);
    BlockCreator creator{};
    std::memcpy(creator.magic, kCreatorMagic, sizeof creator.magic);
    creator.pid = getpid();
    creator.startTicks = processStat(creator.pid).startTicks;
    creator.program = programHash();
    std::memcpy(m_block->hostArea0, &creator, sizeof creator);
    armSignalRemoval(this, m_name);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty("qvApplicationHandle", QVariant::fromValue<qlonglong>(m_handle));
}

HostSettingsBlock::~HostSettingsBlock() {
    if (QCoreApplication *app = QCoreApplication::instance();
        app && app->property("qvApplicationHandle").toLongLong() == m_handle)
        app->setProperty("qvApplicationHandle", QVariant());
    disarmSignalRemoval(this);
    munmap(m_block, kSharedSettingsSize);
    close(m_fd);
    shm_unlink(m_name.c_str());
}

void HostSettingsBlock::write(const HostColors &colors) {
    __atomic_store_n(&m_block->PanelBackColor, colors.panelBack, __ATOMIC_RELAXED);
    __atomic_store_n(&m_block->GridBackColor, colors.gridBack, __ATOMIC_RELAXED);
    __atomic_store_n(&m_block->GridAltBackColor, colors.gridAltBack, __ATOMIC_RELAXED);
    __atomic_store_n(&m_block->GridSelBackColor, colors.gridSelBack, __ATOMIC_RELAXED);
    __atomic_store_n(&m_block->GridPendingFontColor, colors.gridPendingFont, __ATOMIC_RELAXED);
}

int RemoveStaleHostBlocks() {
    // POSIX shared memory is a tmpfs folder on Linux; its objects can be listed there.
    DIR *dir = opendir("/dev/shm");
    if (!dir)
        return 0;
    int removed = 0;
    const std::size_t prefixLength = std::strlen(kNamePrefix);
    while (const dirent *entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, kNamePrefix, prefixLength) != 0)
            continue;
        const std::string name = std::string("/") + entry->d_name;
        const int fd = shm_open(name.c_str(), O_RDONLY | O_NONBLOCK, 0);
        if (fd < 0)
            continue;
        struct stat info {};
        BlockCreator creator{};
        // Read, not mapped: the object may be cut at any time.
        const bool ours =
            fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            pread(fd, &creator, sizeof creator, 0) == static_cast<ssize_t>(sizeof creator) &&
            std::memcmp(creator.magic, kCreatorMagic, sizeof kCreatorMagic) == 0 &&
            creator.program == programHash();
        close(fd);
        if (ours && creatorGone(creator) && shm_unlink(name.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}
