#pragma once

#include <cstdint>
#include <string>

#include "context/SharedSettingsBlock.h"

// The host's colours as it shares them with its modules ($00BBGGRR).
struct HostColors {
    std::uint32_t panelBack = 0x00F7F0E8;  // a soft blue-grey
    std::uint32_t gridBack = 0x00FFFFFF;
    std::uint32_t gridAltBack = 0x00FBF6F2;
    std::uint32_t gridSelBack = 0x00F5DEC8;
    std::uint32_t gridPendingFont = 0x003030C0;  // dark red
};

// The colours of the host's INI section "Colors" (keys PanelBackColor, GridBackColor,
// GridAltBackColor, GridSelBackColor, GridPendingFontColor, written as "$00BBGGRR"); missing keys
// are written with the defaults. A file that cannot be written keeps the defaults in memory.
HostColors LoadHostColors(const std::string &iniPath);

// The settings block the host creates for its modules before it loads them: a new
// shared-memory object, mode 0600, named after an application handle drawn at random (a name
// another user could predict, they could make first), which becomes the application's handle
// (its "qvApplicationHandle" property). Removed when the object goes, and also when the host is
// ended by SIGTERM, SIGHUP or SIGINT (of blocks held at once, the first made). The host's part of
// the block records the creating process, so a later host can tell a block left behind (after
// SIGKILL, say) from a live one.
class HostSettingsBlock {
public:
    HostSettingsBlock();  // raises EOSError
    ~HostSettingsBlock();
    HostSettingsBlock(const HostSettingsBlock &) = delete;
    HostSettingsBlock &operator=(const HostSettingsBlock &) = delete;

    void write(const HostColors &colors);
    std::int64_t applicationHandle() const { return m_handle; }
    const std::string &name() const { return m_name; }

private:
    std::int64_t m_handle = 0;
    std::string m_name;
    int m_fd = -1;
    SharedSettingsBlock *m_block = nullptr;
};

// Removes the settings blocks of this user that a host of this program (the same executable)
// made and left behind: its process is gone. Returns how many were removed. Blocks of other
// users, of live hosts and those no such host made are left alone.
int RemoveStaleHostBlocks();
