#include "listframe/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

std::string folderOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string errnoText() {
    return std::strerror(errno);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : m_path(std::move(path)) {
    if (m_path.empty() || m_path.back() == '/')
        throw std::runtime_error("文件名为空");
    // Hidden and marked, so a left-over (power cut) is recognisable beside the real file.
    std::string pattern = folderOf(m_path) + "/." + nameOf(m_path) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("无法在文件夹 " + folderOf(m_path) + " 中创建文件（" +
                                 errnoText() + "）");
    // mkstemp makes 0600; the finished file gets what any new file of this user would, or the
    // mode of the file it replaces.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(m_path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    m_tempPath = std::move(pattern);
}

AtomicFile::~AtomicFile() {
    if (!m_committed)
        ::unlink(m_tempPath.c_str());
}

void AtomicFile::commit() {
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        throw std::runtime_error(errnoText());
    m_committed = true;
}
