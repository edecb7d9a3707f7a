#include "hostapi/core/InstallPaths.h"

#include <unistd.h>

#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Relative to the installation prefix; cmake/QvInstall.cmake installs into the same folders.
constexpr char kBinFolder[] = "bin";
constexpr char kLibraryFolder[] = "lib/qvworkprogress";
constexpr char kDataFolder[] = "share/qvworkprogress";
constexpr char kTranslationsFolder[] = "share/qvworkprogress/translations";

std::string joined(const std::string &folder, const std::string &name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string parentOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string baseNameOf(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isDirectory(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The installation prefix when `executableFolder` is its bin folder, else empty.
std::string installedPrefix(const std::string &executableFolder) {
    const std::string folder = withoutTrailingSlashes(executableFolder);
    if (baseNameOf(folder) != kBinFolder)
        return {};
    const std::string prefix = parentOf(folder);
    return !prefix.empty() && isDirectory(joined(prefix, kLibraryFolder)) ? prefix : std::string();
}

// A file that can be written at `path`: an existing writable file, or a missing one in a
// writable folder when `mayCreate`.
bool canWrite(const std::string &path, bool mayCreate) {
    if (access(path.c_str(), W_OK) == 0)
        return true;
    if (errno != ENOENT || !mayCreate)
        return false;
    const std::string folder = parentOf(path);
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string userConfigHome() {
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    // No look-up in the user database: it may load modules, and a module's worker asks this
    // while an unload may hold the loader.
    if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        return joined(home, ".config");
    return {};
}

std::string executablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::string InstallFolderFor(InstallKind kind, const std::string &executableFolder) {
    const std::string prefix = installedPrefix(executableFolder);
    if (prefix.empty()) {
        return kind == InstallKind::Translations ? joined(executableFolder, "translations")
                                                 : executableFolder;
    }
    switch (kind) {
        case InstallKind::Library:
            return joined(prefix, kLibraryFolder);
        case InstallKind::Data:
            return joined(prefix, kDataFolder);
        case InstallKind::Translations:
            return joined(prefix, kTranslationsFolder);
    }
    return executableFolder;
}

std::string InstallFolder(InstallKind kind) {
    return InstallFolderFor(kind, ExecutableFolder());
}

std::string InstallFile(InstallKind kind, const std::string &fileName) {
    return joined(InstallFolder(kind), fileName);
}

std::string ExecutableFolder() {
    return parentOf(executablePath());
}

std::string ProgramIniFileFor(const std::string &executablePath, const std::string &configHome) {
    std::string program = baseNameOf(executablePath);
    if (const auto dot = program.rfind('.'); dot != std::string::npos && dot > 0)
        program.resize(dot);
    const std::string fileName = program + ".ini";
    const std::string folder = parentOf(executablePath);
    const std::string beside = joined(folder, fileName);
    // An installed program never adds files to its bin folder, not even when run as root.
    if (canWrite(beside, installedPrefix(folder).empty()) || configHome.empty())
        return beside;
    return joined(joined(configHome, program), fileName);
}

std::string ProgramIniFile() {
    return ProgramIniFileFor(executablePath(), userConfigHome());
}
