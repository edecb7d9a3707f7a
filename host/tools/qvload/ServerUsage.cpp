/*
 * Reads running totals of CPU time and received bytes from the Linux kernel, so the cost of one
 * call is the difference between two readings. For a server process it parses /proc and queries a
 * client socket, which the port search can find among this process's descriptors; for work done in
 * the calling thread it reads that thread's clock.
 */
#include "host/tools/qvload/ServerUsage.h"

#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

std::optional<ServerUsage> backendUsage(int pid, int fd) {
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream stat(dir + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The command name may hold blanks: the fields go on after its closing parenthesis.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // Skipping the parenthesis and the blank leaves the state as the first word, which is field 3
    // of the line; hence the loop counts from 3. Fields 14 and 15 are user and system time.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        else if (i == 15)
            stime = std::stoll(field);
    }
    ServerUsage usage;
    // The times are in clock ticks: 250 ticks at 100 a second give 2.5 seconds.
    usage.cpuSeconds =
        static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    // A missing socket or a failed query leaves the byte count at 0 without discarding the CPU
    // time.
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd >= 0 && getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
        usage.bytes = static_cast<std::int64_t>(info.tcpi_bytes_received);
    return usage;
}

namespace {

// Ports are stored in network byte order. Other address families, such as Unix sockets, give -1,
// which matches no real port.
int portOf(const sockaddr_storage &address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

}  // namespace

int socketBetweenPorts(int localPort, int peerPort) {
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int found = -1;
    while (const dirent *entry = readdir(fds)) {
        // The entries "." and ".." convert to 0, so the test for the standard streams skips them
        // too; descriptors that are not connected sockets fail the address calls.
        const int fd = std::atoi(entry->d_name);
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t size = sizeof local;
        socklen_t peerSize = sizeof peer;
        if (fd <= 2 || getsockname(fd, reinterpret_cast<sockaddr *>(&local), &size) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        if (portOf(local) == localPort && portOf(peer) == peerPort) {
            found = fd;
            break;
        }
    }
    closedir(fds);
    // The descriptor still belongs to the connection that opened it; the caller must not close it.
    return found;
}

ServerUsage threadUsage() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    ServerUsage usage;
    usage.cpuSeconds = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    return usage;
}
