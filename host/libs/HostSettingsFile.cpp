#include "host/libs/HostSettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hostapi/qvLib.h"

void UseHostSettingsFile(const std::string &path) {
    IniFilename() = path;
    CreateFolderOf(path);
    // O_EXCL: an existing file is left exactly as it is.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
    } else if (errno != EEXIST) {
        std::fprintf(stderr, "无法创建设置文件 %s：%s\n", path.c_str(), std::strerror(errno));
    }
}

void CreateFolderOf(const std::string &path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        return;
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    // Made one level at a time, so every new folder gets mode 0700.
    std::filesystem::path partial;
    for (const std::filesystem::path &part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "无法创建文件夹 %s：%s\n", partial.c_str(), std::strerror(errno));
            return;
        }
    }
}
