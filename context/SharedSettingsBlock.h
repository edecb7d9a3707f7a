#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

// The settings block the host shares with all its modules, as it lies in shared memory:
// 352 bytes, colours as 32-bit little-endian $00BBGGRR values. The module reads the five
// colour fields and never writes; every other byte is the host's and is not interpreted.
struct SharedSettingsBlock {
    std::uint8_t hostArea0[208];
    std::uint32_t PanelBackColor;  // title bar, chart panel and chart of the progress views
    std::uint8_t hostArea1[44];
    std::uint32_t GridBackColor;     // grid cells
    std::uint32_t GridAltBackColor;  // alternating grid rows
    std::uint8_t hostArea2[4];
    std::uint32_t GridSelBackColor;  // current and selected rows
    std::uint8_t hostArea3[36];
    std::uint32_t GridPendingFontColor;  // records awaiting verification
    std::uint8_t hostArea4[40];
};

static_assert(std::endian::native == std::endian::little,
              "the block's colours are little-endian and read in place");
static_assert(sizeof(SharedSettingsBlock) == 352);
static_assert(offsetof(SharedSettingsBlock, PanelBackColor) == 208);
static_assert(offsetof(SharedSettingsBlock, GridBackColor) == 256);
static_assert(offsetof(SharedSettingsBlock, GridAltBackColor) == 260);
static_assert(offsetof(SharedSettingsBlock, GridSelBackColor) == 268);
static_assert(offsetof(SharedSettingsBlock, GridPendingFontColor) == 308);

inline constexpr std::size_t kSharedSettingsSize = sizeof(SharedSettingsBlock);

// The block's POSIX shared-memory name for an application handle (in decimal).
inline std::string SharedSettingsName(std::int64_t applicationHandle) {
    return "/GlobalMemoryVariantOf" + std::to_string(applicationHandle);
}
