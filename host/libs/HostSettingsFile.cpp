/*
 * Names the settings file for the rest of the process and makes sure it and its folders exist.
 * Failures are printed, not returned, and the name stays set even then.
 */
#include "host/libs/HostSettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hostapi/qvLib.h"

void UseHostSettingsFile(const std::string &path) {
    IniFilename() = path;
    // The folder has to come first, because open() creates the file but not its parents.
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
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string folder = path.substr(0, slash);
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return;
    // Made one level at a time, so every new folder gets mode 0700.
    for (auto next = folder.find('/', 1);; next = folder.find('/', next + 1)) {
        // For "/a/b/c.ini" this makes "/a", then "/a/b", where find() returns npos and substr()
        // takes the whole folder. Starting at 1 skips the root slash, which would give an empty
        // name.
        const std::string partial = folder.substr(0, next);
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "无法创建文件夹 %s：%s\n", partial.c_str(), std::strerror(errno));
            return;
        }
        if (next == std::string::npos)
            return;
    }
}
