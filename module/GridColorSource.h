#pragma once

// Lets the list frame paint with the shared settings block's grid colours (installed at module
// start, removed at unload).
void InstallGridColorSource() noexcept;
void RemoveGridColorSource() noexcept;
