#pragma once

// A Windows INI file held line by line, so a save keeps every other section, key, comment and
// unrecognised line exactly as it was. Section and key names match in any ASCII case; the
// first of repeated sections or keys counts, as with the Windows profile functions.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniDocument {
public:
    IniDocument() = default;
    static IniDocument parse(std::string_view text);

    // What the file at `path` holds. A missing file is an empty document (`exists` false).
    // forWriting: any other read failure raises EOSError, since saving would then lose the
    // file; otherwise it reads as empty.
    static IniDocument load(const std::string &path, bool forWriting, bool *exists = nullptr);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;
    std::vector<std::string> keys(std::string_view section) const;

    // Raise Exception for a name or value the syntax cannot hold (line breaks, "=" in a key,
    // "]" in a section).
    void set(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    std::string text() const;

    // Writes a temporary file in the same folder, syncs it and renames it over `path`: the old
    // file stays whole when anything fails, and the failure raises EOSError. A text larger than
    // a settings file may be is refused the same way.
    void save(const std::string &path) const;

    // One save against every other writer of the file: under an exclusive advisory lock the file
    // is read afresh, `change` applied and, when it reports a change, the result saved, so no
    // other writer's save in between is lost. Raises EOSError, leaving the file as it was, when
    // the user may not write the file (or no one may: a read-only file stays so even for root),
    // when it cannot be read, would grow past the size limit, or cannot be saved.
    static void update(const std::string &path, const std::function<bool(IniDocument &)> &change);

private:
    void saveAs(const std::string &target, const std::string &path) const;

    enum class Kind { Section, Entry, Other };
    struct Line {
        Kind kind = Kind::Other;
        std::string raw;
        std::string name;   // section or key, trimmed
        std::string value;  // entries, trimmed
    };

    // Index of the section's header line, or npos; entries before any header are unreachable.
    std::size_t findSection(std::string_view section) const;
    std::size_t sectionEnd(std::size_t header) const;  // one past its last line
    std::size_t findKey(std::size_t header, std::string_view key) const;

    std::vector<Line> m_lines;
    bool m_bom = false;
    bool m_crlf = false;
    bool m_finalNewline = true;
};
