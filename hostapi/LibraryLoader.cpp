#include <dlfcn.h>

#include <sys/stat.h>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "hostapi/core/InstallPaths.h"
#include "hostapi/keloLib.h"

namespace {

// "qvCommon.dll" -> "libqvCommon.so"; a name that is already a shared object stays.
std::string sharedObjectName(std::string name) {
    auto endsWithNoCase = [&](std::string_view suffix) {
        if (name.size() < suffix.size())
            return false;
        for (std::size_t i = 0; i < suffix.size(); ++i) {
            char c = name[name.size() - suffix.size() + i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != suffix[i])
                return false;
        }
        return true;
    };
    if (endsWithNoCase(".so") || name.find(".so.") != std::string::npos)
        return name;
    if (endsWithNoCase(".dll"))
        name.resize(name.size() - 4);
    if (name.rfind("lib", 0) != 0)
        name = "lib" + name;
    return name + ".so";
}

std::string folderOf(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&GetLibProcAddress), &info) == 0 || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    return path.empty() || path.front() != '/' ? std::string() : folderOf(path);
}

// The host's library folder (beside the executable in the build folder), then the loader path:
// absolute LD_LIBRARY_PATH entries and the folder of this library. Relative entries would make the
// current directory count.
std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    auto add = [&](std::string folder) {
        if (folder.empty() || folder.front() != '/')
            return;
        for (const std::string &f : folders) {
            if (f == folder)
                return;
        }
        folders.push_back(std::move(folder));
    };
    add(InstallFolder(InstallKind::Library));
    if (const char *env = std::getenv("LD_LIBRARY_PATH")) {
        std::string_view rest = env;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            add(std::string(rest.substr(0, colon)));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    add(ownFolder());
    return folders;
}

bool isRegularFile(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Loaded libraries stay loaded: a pointer handed out may be called at any time. A missing
// library is looked for again at the next call.
std::mutex g_mutex;
std::map<std::string, void *> g_loaded;

void *openLibrary(const std::string &dllName) {
    if (dllName.empty())
        return nullptr;
    std::vector<std::string> candidates;
    if (dllName.front() == '/') {
        candidates.push_back(dllName);
    } else if (dllName.find('/') == std::string::npos && dllName.find('\\') == std::string::npos) {
        const std::string file = sharedObjectName(dllName);
        for (const std::string &folder : searchFolders())
            candidates.push_back(folder + (folder.back() == '/' ? "" : "/") + file);
    } else {
        return nullptr;  // a relative path would resolve against the current directory
    }
    std::lock_guard lock(g_mutex);
    for (const std::string &path : candidates) {
        if (const auto it = g_loaded.find(path); it != g_loaded.end())
            return it->second;
        if (!isRegularFile(path))
            continue;
        // RTLD_NOW: a library with an unresolved symbol fails here, not at its first call.
        if (void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            g_loaded.emplace(path, handle);
            return handle;
        }
        dlerror();
    }
    return nullptr;
}

}  // namespace

void *GetLibProcAddress(const std::string &dllName, const std::string &exportName) {
    if (exportName.empty())
        return nullptr;
    void *handle = openLibrary(dllName);
    if (!handle)
        return nullptr;
    dlerror();
    return dlsym(handle, exportName.c_str());
}

void *GetHostProcAddress(const std::string &exportName) {
    static void *const self = dlopen(nullptr, RTLD_NOW);
    if (!self || exportName.empty())
        return nullptr;
    dlerror();
    return dlsym(self, exportName.c_str());
}
