#pragma once

#include <string>

// A file that appears under its name only when committed: it is written as a temporary file in
// the same folder (so the final rename stays on one file system and is atomic) and removed
// again unless commit() succeeds. Made with the mode a new file of the user would get.
class AtomicFile {
public:
    // Throws std::runtime_error (a message for the user) when the folder takes no new file.
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const std::string &path() const { return m_path; }
    // The temporary file's path: exists, empty, until written.
    const std::string &tempPath() const { return m_tempPath; }
    // Renames the temporary file to the path; throws std::runtime_error when that fails.
    void commit();

private:
    std::string m_path;
    std::string m_tempPath;
    bool m_committed = false;
};
