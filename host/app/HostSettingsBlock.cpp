#include "host/app/HostSettingsBlock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

[[noreturn]] void raise(const std::string &what, int code) {
    throw EOSError(what + "：" + std::error_code(code, std::generic_category()).message(), code);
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
            std::fprintf(stderr, "qvhost: 无法写入颜色设置：%s\n", e.what());
        }
    }
    return colors;
}

HostSettingsBlock::HostSettingsBlock(std::int64_t applicationHandle)
    : m_name(SharedSettingsName(applicationHandle)) {
    int fd = shm_open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Left behind by an ended process that had our id: its bytes mean nothing to us.
        shm_unlink(m_name.c_str());
        fd = shm_open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    }
    if (fd < 0)
        raise("无法创建共享设置块“" + m_name + "”", errno);
    if (ftruncate(fd, static_cast<off_t>(kSharedSettingsSize)) != 0) {
        const int code = errno;
        close(fd);
        shm_unlink(m_name.c_str());
        raise("无法创建共享设置块“" + m_name + "”", code);
    }
    void *view = mmap(nullptr, kSharedSettingsSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        const int code = errno;
        close(fd);
        shm_unlink(m_name.c_str());
        raise("无法映射共享设置块“" + m_name + "”", code);
    }
    m_fd = fd;
    m_block = static_cast<SharedSettingsBlock *>(view);
}

HostSettingsBlock::~HostSettingsBlock() {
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
