#include "context/SharedSettings.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QVariant>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "context/HostColor.h"
#include "platform/data/Exceptions.h"

namespace {

// Plain values, so they are in place before any code of the module runs.
int g_fd = -1;
bool g_created = false;
char g_name[64] = {};
// The module's own copy of the block. The object itself is never mapped: its owner can cut it
// at any time, and a read of a mapped page past the new end kills the process with SIGBUS.
SharedSettingsBlock g_copy{};

std::string systemText(int code) {
    return std::error_code(code, std::generic_category()).message();
}

[[noreturn]] void raiseOsError(const std::string &what, int code) {
    throw EOSError(what + "：" + systemText(code), code);
}

[[noreturn]] void refuse(int fd, const std::string &text, int code) {
    close(fd);
    throw EOSError(text, code);
}

// Copies the object as it is now. Bytes an object cut meanwhile no longer has read as zeros; a
// failed read keeps the last copy.
void refreshCopy() noexcept {
    const int savedErrno = errno;
    SharedSettingsBlock fresh{};
    ssize_t n = 0;
    do {
        n = pread(g_fd, &fresh, sizeof fresh, 0);
    } while (n < 0 && errno == EINTR);
    if (n >= 0)
        g_copy = fresh;
    errno = savedErrno;
}

}  // namespace

std::int64_t ApplicationHandle() {
    if (const QCoreApplication *app = QCoreApplication::instance()) {
        const QVariant handle = app->property("qvApplicationHandle");
        bool ok = false;
        const qlonglong value = handle.toLongLong(&ok);
        if (handle.isValid() && ok)
            return value;
    }
    return static_cast<std::int64_t>(getpid());
}

void OpenSharedSettings(std::int64_t applicationHandle) {
    if (g_fd >= 0)
        return;
    const std::string name = SharedSettingsName(applicationHandle);
    const std::string quoted = "“" + name + "”";

    // Read-only is all the module needs, so a block its owner made read-only opens too.
    // O_NONBLOCK: a FIFO put there in the block's place must not hang the host's start.
    constexpr int kOpenExisting = O_RDONLY | O_NONBLOCK;
    bool created = false;
    int fd = shm_open(name.c_str(), kOpenExisting, 0);
    if (fd < 0 && errno == ENOENT) {
        fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            created = true;
            // A new object has size 0; extending it zero-fills the block.
            if (ftruncate(fd, static_cast<off_t>(kSharedSettingsSize)) != 0) {
                const int code = errno;
                close(fd);
                shm_unlink(name.c_str());
                raiseOsError("无法创建共享设置块" + quoted, code);
            }
        } else if (errno == EEXIST) {
            fd = shm_open(name.c_str(), kOpenExisting, 0);  // made by someone else meanwhile
        }
    }
    if (fd < 0)
        raiseOsError("无法打开或创建共享设置块" + quoted, errno);

    // Only the host may write the block: one of another user, or one that others may write,
    // could be changed or cut by someone else. A block too small lacks the colours.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int code = errno;
        close(fd);
        raiseOsError("无法读取共享设置块" + quoted + "的属性", code);
    }
    if (!S_ISREG(info.st_mode))
        refuse(fd, "共享设置块" + quoted + "不是共享内存对象", EINVAL);
    if (info.st_uid != geteuid()) {
        refuse(fd,
               "共享设置块" + quoted + "属于其他用户（uid " + std::to_string(info.st_uid) + "）",
               EPERM);
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        refuse(fd,
               "共享设置块" + quoted + "的权限为 " + mode + "，同组或其他用户可以写入，拒绝使用",
               EPERM);
    }
    if (info.st_size < static_cast<off_t>(kSharedSettingsSize)) {
        refuse(fd,
               "共享设置块" + quoted + "只有 " + std::to_string(info.st_size) + " 字节，不足 " +
                   std::to_string(kSharedSettingsSize) + " 字节",
               EINVAL);
    }
    g_fd = fd;
    g_created = created;
    name.copy(g_name, sizeof g_name - 1);
    refreshCopy();
}

void CloseSharedSettings() noexcept {
    if (g_fd >= 0) {
        close(g_fd);
        g_fd = -1;
        // POSIX shared memory outlives its last user, unlike a Windows file mapping: a block
        // this module made for itself (all zeros, since the host never had it) goes with it.
        if (g_created)
            shm_unlink(g_name);
    }
    g_copy = SharedSettingsBlock{};
    g_created = false;
    g_name[0] = '\0';
}

const SharedSettingsBlock *SharedSettings() noexcept {
    if (g_fd < 0)
        return nullptr;
    refreshCopy();
    return &g_copy;
}

QColor ReadSharedColor(SharedColor which) noexcept {
    const SharedSettingsBlock *block = SharedSettings();
    if (!block)
        return HostColorToQColor(0);
    switch (which) {
        case SharedColor::PanelBack:
            return HostColorToQColor(block->PanelBackColor);
        case SharedColor::GridBack:
            return HostColorToQColor(block->GridBackColor);
        case SharedColor::GridAltBack:
            return HostColorToQColor(block->GridAltBackColor);
        case SharedColor::GridSelBack:
            return HostColorToQColor(block->GridSelBackColor);
        case SharedColor::GridPendingFont:
            return HostColorToQColor(block->GridPendingFontColor);
    }
    return HostColorToQColor(0);
}
