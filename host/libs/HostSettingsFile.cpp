#include "host/libs/HostSettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hostapi/qvLib.h"

void UseHostSettingsFile(const std::string &path) {
    IniFilename() = path;
    // O_EXCL: an existing file is left exactly as it is.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
    } else if (errno != EEXIST) {
        std::fprintf(stderr, "无法创建设置文件 %s：%s\n", path.c_str(), std::strerror(errno));
    }
}
