#include "host/tools/qvload/ServerUsage.h"

#include <unistd.h>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

std::optional<ServerUsage> backendUsage(int pid) {
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream stat(dir + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The command name may hold blanks: the fields go on after its closing parenthesis.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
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
    usage.cpuSeconds =
        static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream io(dir + "/io");
    while (std::getline(io, line)) {
        if (line.rfind("wchar:", 0) == 0)
            usage.bytes = std::stoll(line.substr(6));
    }
    return usage;
}

ServerUsage threadUsage() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    ServerUsage usage;
    usage.cpuSeconds = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    return usage;
}
