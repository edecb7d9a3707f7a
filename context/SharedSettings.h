#pragma once

#include <QColor>
#include <cstdint>
#include <string>

#include "context/SharedSettingsBlock.h"

// The module's view of the shared settings block: POSIX shared memory named
// "/GlobalMemoryVariantOf<handle>", where <handle> is the host's application handle in decimal.
// Opened read-only (or created zero-filled, mode 0600, when the host has not made it) at module
// start, closed at unload. It is read into a private copy, never mapped, so a block cut by its
// owner meanwhile reads as zeros instead of faulting. Used on the user-interface thread only.

// The handle the block is named after: the host application's "qvApplicationHandle" property
// when it has set one, else the process id.
std::int64_t ApplicationHandle();

// Opens or creates the block. Does nothing when it is already open. Raises EOSError with the
// system's text when neither works, and when the object is smaller than the block, belongs to
// another user or may be written by its group or others; nothing stays open then.
void OpenSharedSettings(std::int64_t applicationHandle);

// Closes what is open; safe to call any number of times.
void CloseSharedSettings() noexcept;

// The block as it is now (each call reads it afresh into the module's copy: one read of the
// whole block), or nullptr when none is open.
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
// Reads the block afresh: for painting per cell, take SharedSettings() once per paint instead.
QColor ReadSharedColor(SharedColor which) noexcept;
