#pragma once

// Test helpers for the shared settings block: a handle no other test uses, and a block made
// the way a host makes it.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "context/SharedSettingsBlock.h"

// Tests run as separate processes, and each test may take several handles.
inline std::int64_t UniqueApplicationHandle() {
    static std::atomic<int> next{1};
    return static_cast<std::int64_t>(getpid()) * 1000 + next++;
}

inline std::string BlockName(std::int64_t handle) {
    return "/GlobalMemoryVariantOf" + std::to_string(handle);
}

inline bool BlockExists(std::int64_t handle) {
    const int fd = shm_open(BlockName(handle).c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// A shared-memory object of `size` bytes made by the test as the host would; removed when the
// helper goes. write() sets a field of a full-size block.
class HostBlock {
public:
    explicit HostBlock(std::int64_t handle, std::size_t size = kSharedSettingsSize)
        : m_name(BlockName(handle)), m_size(size) {
        shm_unlink(m_name.c_str());
        m_fd = shm_open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (m_fd < 0 || ftruncate(m_fd, static_cast<off_t>(size)) != 0)
            throw std::runtime_error("cannot make " + m_name);
        m_view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (m_view == MAP_FAILED)
            throw std::runtime_error("cannot map " + m_name);
    }
    ~HostBlock() {
        munmap(m_view, m_size);
        close(m_fd);
        shm_unlink(m_name.c_str());
    }
    HostBlock(const HostBlock &) = delete;
    HostBlock &operator=(const HostBlock &) = delete;

    SharedSettingsBlock &block() { return *static_cast<SharedSettingsBlock *>(m_view); }
    int fd() const { return m_fd; }
    const std::string &name() const { return m_name; }

private:
    std::string m_name;
    std::size_t m_size;
    int m_fd = -1;
    void *m_view = nullptr;
};

// Maps an existing block for writing (one the module made), as another writer would.
class BlockWriter {
public:
    explicit BlockWriter(std::int64_t handle) {
        const int fd = shm_open(BlockName(handle).c_str(), O_RDWR, 0);
        if (fd < 0)
            throw std::runtime_error("no block " + BlockName(handle));
        m_view = mmap(nullptr, kSharedSettingsSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (m_view == MAP_FAILED)
            throw std::runtime_error("cannot map " + BlockName(handle));
    }
    ~BlockWriter() { munmap(m_view, kSharedSettingsSize); }
    BlockWriter(const BlockWriter &) = delete;
    BlockWriter &operator=(const BlockWriter &) = delete;

    SharedSettingsBlock &block() { return *static_cast<SharedSettingsBlock *>(m_view); }

private:
    void *m_view = nullptr;
};
