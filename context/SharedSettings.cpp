#include "context/SharedSettings.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QVariant>
#include <cerrno>
#include <system_error>

#include "context/HostColor.h"
#include "platform/data/Exceptions.h"

namespace {

// Plain values, so they are in place before any code of the module runs.
int g_fd = -1;
const SharedSettingsBlock *g_block = nullptr;
bool g_created = false;
char g_name[64] = {};

std::string systemText(int code) {
    return std::error_code(code, std::generic_category()).message();
}

[[noreturn]] void raiseOsError(const std::string &what, int code) {
    throw EOSError(what + "：" + systemText(code), code);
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

    bool created = false;
    int fd = shm_open(name.c_str(), O_RDWR, 0);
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
            fd = shm_open(name.c_str(), O_RDWR, 0);  // made by someone else meanwhile
        }
    }
    if (fd < 0)
        raiseOsError("无法打开或创建共享设置块" + quoted, errno);

    // An object that is too small maps without error and faults on the first read beyond its
    // end, and one of another user could be written by someone other than the host: check both
    // before mapping.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int code = errno;
        close(fd);
        raiseOsError("无法读取共享设置块" + quoted + "的属性", code);
    }
    if (info.st_uid != geteuid()) {
        close(fd);
        throw EOSError(
            "共享设置块" + quoted + "属于其他用户（uid " + std::to_string(info.st_uid) + "）",
            EPERM);
    }
    if (info.st_size < static_cast<off_t>(kSharedSettingsSize)) {
        close(fd);
        throw EOSError("共享设置块" + quoted + "只有 " + std::to_string(info.st_size) +
                           " 字节，不足 " + std::to_string(kSharedSettingsSize) + " 字节",
                       EINVAL);
    }
    void *view = mmap(nullptr, kSharedSettingsSize, PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        const int code = errno;
        close(fd);
        if (created)
            shm_unlink(name.c_str());
        raiseOsError("无法映射共享设置块" + quoted, code);
    }
    g_fd = fd;
    g_block = static_cast<const SharedSettingsBlock *>(view);
    g_created = created;
    name.copy(g_name, sizeof g_name - 1);
}

void CloseSharedSettings() noexcept {
    if (g_block) {
        munmap(const_cast<SharedSettingsBlock *>(g_block), kSharedSettingsSize);
        g_block = nullptr;
    }
    if (g_fd >= 0) {
        close(g_fd);
        g_fd = -1;
        // POSIX shared memory outlives its last user, unlike a Windows file mapping: a block
        // this module made for itself (all zeros, since the host never had it) goes with it.
        if (g_created)
            shm_unlink(g_name);
    }
    g_created = false;
    g_name[0] = '\0';
}

const SharedSettingsBlock *SharedSettings() noexcept {
    return g_block;
}

QColor ReadSharedColor(SharedColor which) noexcept {
    const SharedSettingsBlock *block = g_block;
    if (!block)
        return HostColorToQColor(0);
    const std::uint32_t *field = nullptr;
    switch (which) {
        case SharedColor::PanelBack:
            field = &block->PanelBackColor;
            break;
        case SharedColor::GridBack:
            field = &block->GridBackColor;
            break;
        case SharedColor::GridAltBack:
            field = &block->GridAltBackColor;
            break;
        case SharedColor::GridSelBack:
            field = &block->GridSelBackColor;
            break;
        case SharedColor::GridPendingFont:
            field = &block->GridPendingFontColor;
            break;
    }
    // The host may write while we read; a relaxed 32-bit load never tears.
    return HostColorToQColor(__atomic_load_n(field, __ATOMIC_RELAXED));
}
