#pragma once

#include <string>

// The module's start and unload as far as the module core is concerned: the shared settings
// block. A start that fails keeps its error text; the entry points then refuse to create frames
// and report that text instead.

// Opens (or creates) the block for the host's application handle. Never throws.
void StartModule() noexcept;

// Closes the block; also after a failed start, and any number of times.
void StopModule() noexcept;

// Empty when the start succeeded (or has not run).
const std::string &ModuleStartError() noexcept;
