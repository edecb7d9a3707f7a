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

// A shown text: `text` in the chosen language with the block's name quoted as %1 and the
// other values as %2, %3.
std::string shown(const QString &text, const std::string &name, const std::string &a2 = {},
                  const std::string &a3 = {}) {
    QString result = text.arg(QStringLiteral("“%1”").arg(QString::fromStdString(name)));
    if (!a2.empty())
        result = result.arg(QString::fromStdString(a2));
    if (!a3.empty())
        result = result.arg(QString::fromStdString(a3));
    return result.toStdString();
}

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
                raiseOsError(
                    shown(QCoreApplication::translate("SharedSettings", "无法创建共享设置块%1"),
                          name),
                    code);
            }
        } else if (errno == EEXIST) {
            fd = shm_open(name.c_str(), kOpenExisting, 0);  // made by someone else meanwhile
        }
    }
    if (fd < 0) {
        const int code = errno;  // before the translation, which may change it
        raiseOsError(
            shown(QCoreApplication::translate("SharedSettings", "无法打开或创建共享设置块%1"),
                  name),
            code);
    }

    // Only the host may write the block: one of another user, or one that others may write,
    // could be changed or cut by someone else. A block too small lacks the colours.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int code = errno;
        close(fd);
        raiseOsError(
            shown(QCoreApplication::translate("SharedSettings", "无法读取共享设置块%1的属性"),
                  name),
            code);
    }
    if (!S_ISREG(info.st_mode))
        refuse(fd,
               shown(QCoreApplication::translate("SharedSettings", "共享设置块%1不是共享内存对象"),
                     name),
               EINVAL);
    if (info.st_uid != geteuid()) {
        refuse(fd,
               shown(QCoreApplication::translate("SharedSettings",
                                                 "共享设置块%1属于其他用户（uid %2）"),
                     name, std::to_string(info.st_uid)),
               EPERM);
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        refuse(fd,
               shown(QCoreApplication::translate(
                         "SharedSettings",
                         "共享设置块%1的权限为 %2，同组或其他用户可以写入，拒绝使用"),
                     name, mode),
               EPERM);
    }
    if (info.st_size < static_cast<off_t>(kSharedSettingsSize)) {
        refuse(fd,
               shown(QCoreApplication::translate("SharedSettings",
                                                 "共享设置块%1只有 %2 字节，不足 %3 字节"),
                     name, std::to_string(info.st_size), std::to_string(kSharedSettingsSize)),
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
