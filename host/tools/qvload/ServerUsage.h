#pragma once

// What one call cost the database server: the CPU time and the bytes its backend process wrote
// (to the socket, for a read), from /proc. The server must run on this machine as a user whose
// processes these are readable to (the tests' private server). On SQLite, which runs inside
// the calling thread, the thread's own CPU time and no bytes.

#include <cstdint>
#include <optional>

struct ServerUsage {
    double cpuSeconds = 0;
    std::int64_t bytes = 0;
};

// The backend process `pid` so far; nullopt when /proc does not show it.
std::optional<ServerUsage> backendUsage(int pid);
// The calling thread so far.
ServerUsage threadUsage();
