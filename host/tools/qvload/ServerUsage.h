#pragma once

// What one call cost the database server: the CPU time of its backend process, from /proc (the
// server must run on this machine as a user whose processes these are readable to, as the
// tests' private server does), and the bytes the client's socket received from it (TCP_INFO).
// On SQLite, which runs inside the calling thread, the thread's own CPU time and no bytes.

#include <cstdint>
#include <optional>

struct ServerUsage {
    double cpuSeconds = 0;
    std::int64_t bytes = 0;
};

// The backend process `pid` so far, with the bytes received by socket `fd` (none when -1);
// nullopt when /proc does not show the process.
std::optional<ServerUsage> backendUsage(int pid, int fd);
// This process's TCP socket from local port `localPort` to a peer's `peerPort`; -1 when there
// is none (the server's client is another process, a pooler). A local port alone does not
// tell: Linux gives one to several connections to different peers.
int socketBetweenPorts(int localPort, int peerPort);
// The calling thread so far.
ServerUsage threadUsage();
