/*
 * Reads INI settings into a list of lines, edits that list and writes it back so that untouched
 * lines, comments and order survive. Each line keeps its raw text beside the parsed name and
 * value; lookups use the parsed part and text() joins the raw part. On disk a save swaps in a
 * complete new file by rename. save itself takes no lock, so a read-modify-write belongs in
 * update, which holds the writer lock from before the read until after the swap.
 */
#include "hostapi/IniDocument.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"

namespace {

constexpr std::size_t npos = std::string::npos;
// A settings file larger than this is not one: it is not read, nor saved over.
constexpr off_t kMaxFileSize = off_t{16} * 1024 * 1024;

std::string_view trim(std::string_view s) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

[[noreturn]] void raiseOs(const std::string &what, const std::string &path, int error) {
    throw EOSError(what + "“" + path + "”失败：" + std::strerror(error), error);
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// "a.ini" gives ".", "/a.ini" gives "/" and "/etc/a.ini" gives "/etc".
std::string folderOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all of `data`, retrying short writes; false with errno set on failure.
bool writeAll(int fd, const std::string &data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that makes no progress would loop forever, so it is turned into an error, with
        // errno set as the caller expects.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// A line is a section if its trimmed text starts with '[' and has a ']'; text after the first ']'
// stays only in raw. An entry splits at its first '=': " Key = a=b" gives the name "Key" and the
// value "a=b". Anything else, such as a comment or blank line, is kept as raw text only.
IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.m_bom = true;
        text.remove_prefix(3);
    }
    // One CRLF anywhere makes text() end every line it terminates with CRLF.
    doc.m_crlf = text.find("\r\n") != npos;
    // Empty text counts as ending in a newline, so a newly made file gets a final one.
    doc.m_finalNewline = text.empty() || text.back() == '\n';
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == npos ? std::string_view() : text.substr(nl + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line;
        line.raw = std::string(raw);
        const std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[' && t.find(']') != npos) {
            line.kind = Kind::Section;
            line.name = std::string(trim(t.substr(1, t.find(']') - 1)));
        } else if (!t.empty() && t.front() != ';' && t.front() != '#' && t.find('=') != npos) {
            line.kind = Kind::Entry;
            line.name = std::string(trim(t.substr(0, t.find('='))));
            line.value = std::string(trim(t.substr(t.find('=') + 1)));
        }
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

namespace {

// The text of the open file `fd`; 0 or the error that makes it no settings file.
int readSettingsText(int fd, std::string &data) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return errno;
    // Only regular files pass. The callers open with O_NONBLOCK, so a pipe at this path is turned
    // down here rather than blocking them.
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    if (st.st_size > kMaxFileSize)
        return EFBIG;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        data.append(buf, static_cast<std::size_t>(n));
        // Checked again while reading, because the file can grow after fstat.
        if (data.size() > static_cast<std::size_t>(kMaxFileSize))
            return EFBIG;
    }
}

// Through a symbolic link the file it names is read and replaced, not the link.
std::string resolvedPath(const std::string &path) {
    // realpath fails when the file does not exist yet; the given path is then used as it is.
    std::string target = path;
    if (char *real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    return target;
}

void lockExclusive(int fd, const std::string &path) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // errno is saved before close can change it. The descriptor is closed here because the
            // destructor of WriterLock does not run when its constructor throws.
            const int error = errno;
            ::close(fd);
            raiseOs("锁定设置文件", path, error);
        }
    }
}

// An exclusive advisory lock held by every writer of one settings file for its whole
// read-modify-write. A save replaces the file, so the lock is on the file that is there once
// the lock is held (a writer that waited on a file replaced meanwhile tries again), or on the
// folder while there is no file yet.
class WriterLock {
public:
    WriterLock(const std::string &target, const std::string &path) {
        for (;;) {
            // Opened for writing although it is only read and locked: replacing a file by rename
            // needs rights on the folder alone, so this is what makes a file the user may not
            // write fail.
            m_fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
            if (m_fd < 0 && errno != ENOENT)
                raiseOs("保存设置文件", path, errno);  // among others: no right to write it
            if (m_fd < 0) {
                const std::string folder = folderOf(target);
                m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (m_fd < 0)
                    raiseOs("锁定设置文件", path, errno);
                lockExclusive(m_fd, path);
                // Another writer may have created the file while this one waited for the folder
                // lock. The folder is then released and the loop goes on to lock the file itself.
                struct stat st {};
                if (::stat(target.c_str(), &st) != 0 && errno == ENOENT)
                    return;  // still none: this writer makes it
                ::close(m_fd);
                continue;
            }
            lockExclusive(m_fd, path);
            // Device and inode show whether the locked file is still the one at this path. Say A
            // and B both open inode 10 and A gets the lock and renames inode 11 into place: B then
            // locks 10, finds 11 at the path and starts over.
            struct stat held {};
            struct stat now {};
            if (::fstat(m_fd, &held) == 0 && ::stat(target.c_str(), &now) == 0 &&
                held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
                m_file = true;
                return;
            }
            ::close(m_fd);
        }
    }
    // The lock lives as long as this descriptor, so users of file() must not close it.
    ~WriterLock() { ::close(m_fd); }  // releases the lock
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

    // The locked file, or -1 while there is none.
    int file() const { return m_file ? m_fd : -1; }

private:
    int m_fd = -1;
    // Tells whether m_fd is the settings file itself or the folder locked in its place.
    bool m_file = false;
};

}  // namespace

// With forWriting, only a missing file gives an empty document; other failures throw, so that
// unreadable settings are not taken for empty ones and saved over. Without it, every read failure
// gives an empty document. *exists becomes true only after a complete read. No lock is needed,
// since a save here replaces the file whole.
IniDocument IniDocument::load(const std::string &path, bool forWriting, bool *exists) {
    if (exists)
        *exists = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || !forWriting)
            return {};
        raiseOs("读取设置文件", path, errno);
    }
    std::string data;
    const int error = readSettingsText(fd, data);
    ::close(fd);
    if (error != 0) {
        if (forWriting)
            raiseOs("读取设置文件", path, error);
        return {};
    }
    if (exists)
        *exists = true;
    return parse(data);
}

// change gets an empty document when there is no file yet. If it returns false or throws, nothing
// is written and the lock is released.
void IniDocument::update(const std::string &path,
                         const std::function<bool(IniDocument &)> &change) {
    const std::string target = resolvedPath(path);
    const WriterLock lock(target, path);
    IniDocument doc;
    if (lock.file() >= 0) {
        // Root may write any file; a file with no write permission at all is meant to stay as
        // it is, so it is refused for root too.
        struct stat st {};
        if (::fstat(lock.file(), &st) == 0 && (st.st_mode & 0222) == 0)
            raiseOs("保存设置文件", path, EACCES);
        std::string data;
        // Read through the locked descriptor rather than by path, so the content is that of the
        // very file the lock is on.
        if (const int error = readSettingsText(lock.file(), data); error != 0)
            raiseOs("读取设置文件", path, error);
        doc = parse(data);
    }
    if (!change(doc))
        return;
    doc.saveAs(target, path);
}

// Names compare without regard to ASCII case and the first match counts; a later section of the
// same name is not reached.
std::size_t IniDocument::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && equalsIgnoringAsciiCase(m_lines[i].name, section))
            return i;
    }
    return npos;
}

// Gives the index just past the section's last line, which is the line count for the last section.
std::size_t IniDocument::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

// header must be a real index. npos + 1 wraps to 0, which would search the lines before the first
// section, so callers test for npos first.
std::size_t IniDocument::findKey(std::size_t header, std::string_view key) const {
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Entry && equalsIgnoringAsciiCase(m_lines[i].name, key))
            return i;
    }
    return npos;
}

// A missing key gives nullopt, whereas "Key=" gives an empty string.
std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const std::size_t header = findSection(section);
    if (header == npos)
        return std::nullopt;
    const std::size_t at = findKey(header, key);
    if (at == npos)
        return std::nullopt;
    return m_lines[at].value;
}

bool IniDocument::hasSection(std::string_view section) const {
    return findSection(section) != npos;
}

// Names come in file order and as spelled there, repeated keys included.
std::vector<std::string> IniDocument::keys(std::string_view section) const {
    std::vector<std::string> out;
    const std::size_t header = findSection(section);
    if (header == npos)
        return out;
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Entry)
            out.push_back(m_lines[i].name);
    }
    return out;
}

// The checks refuse what parse would read back differently: a key "a=b" would return as "a", and a
// line break would start a new line. They all run before the first change, so a throw leaves the
// document as it was.
void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || trim(section) != section || section.find(']') != npos ||
        hasLineBreak(section))
        throw Exception("设置文件的节名无效：“" + std::string(section) + "”");
    if (key.empty() || trim(key) != key || key.find('=') != npos || key.front() == '[' ||
        key.front() == ';' || key.front() == '#' || hasLineBreak(key))
        throw Exception("设置文件的键名无效：“" + std::string(key) + "”");
    if (hasLineBreak(value))
        throw Exception("设置文件的值不能含有换行：“" + std::string(key) + "”");

    std::size_t header = findSection(section);
    if (header == npos) {
        // Separates the new section from preceding text with one blank line, unless the document
        // is empty or already ends in one.
        if (!m_lines.empty() && !trim(m_lines.back().raw).empty())
            m_lines.push_back(Line{});
        std::string raw(1, '[');
        raw.append(section).append(1, ']');
        m_lines.push_back(Line{Kind::Section, std::move(raw), std::string(section), {}});
        header = m_lines.size() - 1;
    }
    const std::size_t at = findKey(header, key);
    if (at != npos) {
        // The key keeps the file's spelling, but spaces around '=' go: setting "size" to 7 turns
        // "Size = 5" into "Size=7". value is trimmed to match what parse would give, while raw
        // keeps the caller's spacing.
        Line &line = m_lines[at];
        line.value = std::string(trim(value));
        line.raw = line.name + "=" + std::string(value);
        return;
    }
    // After the section's last non-blank line, so blank separators stay where they were.
    std::size_t insert = sectionEnd(header);
    // With the header at 0, an entry at 1, a blank at 2 and the next header at 3, insert moves
    // from 3 to 2. The bound stops it right below the header when the section has only blank
    // lines.
    while (insert > header + 1 && trim(m_lines[insert - 1].raw).empty())
        --insert;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insert),
                   Line{Kind::Entry, std::string(key) + "=" + std::string(value), std::string(key),
                        std::string(trim(value))});
}

// Removes the first match only; if the key is repeated, the next one becomes the value found.
bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    const std::size_t header = findSection(section);
    if (header == npos)
        return false;
    const std::size_t at = findKey(header, key);
    if (at == npos)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

// Everything up to the next header goes, including comments written just above that header.
bool IniDocument::removeSection(std::string_view section) {
    const std::size_t header = findSection(section);
    if (header == npos)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
    return true;
}

std::string IniDocument::text() const {
    std::string out = m_bom ? "\xEF\xBB\xBF" : "";
    const char *eol = m_crlf ? "\r\n" : "\n";
    // The last line gets a line ending only if the parsed text had one there.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].raw;
        if (i + 1 < m_lines.size() || m_finalNewline)
            out += eol;
    }
    return out;
}

void IniDocument::save(const std::string &path) const {
    saveAs(resolvedPath(path), path);
}

// target is the file replaced; path is the name the caller gave and serves only for messages.
void IniDocument::saveAs(const std::string &target, const std::string &path) const {
    const std::string data = text();
    // What would not be read back is not written.
    if (data.size() > static_cast<std::size_t>(kMaxFileSize)) {
        throw EOSError("保存设置文件“" + path + "”失败：内容将超过 " +
                           std::to_string(kMaxFileSize / (off_t{1024} * 1024)) + " MiB 的上限",
                       EFBIG);
    }
    const std::string folder = folderOf(target);
    const std::string base = target.substr(target.rfind('/') == npos ? 0 : target.rfind('/') + 1);
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    std::string temp = folder + "/." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        raiseOs("保存设置文件", path, errno);

    struct stat st {};
    // mkstemp creates the file with mode 0600, so the old file's permissions are carried over; a
    // new file gets 0644.
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    int error = 0;
    // The data is synced before the rename, or a crash could leave the settings name on a file
    // whose content never reached the disk.
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0)
        error = errno;
    // close can report a late write error, but it must not hide an earlier one.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    // Up to here the old file is untouched, so a failure costs only the temporary file.
    if (error != 0) {
        ::unlink(temp.c_str());
        raiseOs("保存设置文件", path, error);
    }
    // The rename itself is durable once the folder is synced.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure from here on is not reported: the new file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
