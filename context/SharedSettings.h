#pragma once

#include <QColor>
#include <cstdint>
#include <string>

#include "context/SharedSettingsBlock.h"

// The module's view of the shared settings block: POSIX shared memory named
// "/GlobalMemoryVariantOf<handle>", where <handle> is the host's application handle in decimal.
// Opened (or created zero-filled, mode 0600, when the host has not made it) at module start,
// unmapped and closed at unload. Used on the user-interface thread only.

// The handle the block is named after: the host application's "qvApplicationHandle" property
// when it has set one, else the process id.
std::int64_t ApplicationHandle();

// Opens or creates the block and maps it read-only. Does nothing when it is already open.
// Raises EOSError with the system's text when neither works, when the object is smaller than
// the block or belongs to another user; nothing stays open then.
void OpenSharedSettings(std::int64_t applicationHandle);

// Unmaps and closes what is open; safe to call any number of times.
void CloseSharedSettings() noexcept;

// The mapped block, or nullptr when none is open.
const SharedSettingsBlock *SharedSettings() noexcept;

// The colour fields the module reads.
enum class SharedColor {
    PanelBack,
    GridBack,
    GridAltBack,
    GridSelBack,
    GridPendingFont,
};

// A colour of the block as it is now; black when no block is open (a fresh block reads zero).
QColor ReadSharedColor(SharedColor which) noexcept;
