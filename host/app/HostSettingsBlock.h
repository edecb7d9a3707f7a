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

// The settings block the host creates for its modules before it loads them: a new shared-memory
// object named after the application handle (a stale one of a process that had the same id is
// replaced), mode 0600, kept mapped until the host ends, then removed.
class HostSettingsBlock {
public:
    explicit HostSettingsBlock(std::int64_t applicationHandle);  // raises EOSError
    ~HostSettingsBlock();
    HostSettingsBlock(const HostSettingsBlock &) = delete;
    HostSettingsBlock &operator=(const HostSettingsBlock &) = delete;

    void write(const HostColors &colors);
    const std::string &name() const { return m_name; }

private:
    std::string m_name;
    int m_fd = -1;
    SharedSettingsBlock *m_block = nullptr;
};
