#pragma once

// The host's settings-file class: Windows INI syntax, UTF-8, section and key names in any case.
// Every call reads the file afresh and every write saves it at once, as the Windows profile
// functions do; a save replaces the file atomically and keeps every other section, key and
// comment.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostapi/qvLib.h"

class QV_LIB_EXPORT TqvIniFile {
public:
    // The file at `path`; by default the host's settings file (IniFilename()).
    TqvIniFile();
    explicit TqvIniFile(std::string path);

    const std::string &FileName() const { return m_path; }
    bool FileExists() const;

    // A missing or unreadable file, section or key gives the default.
    std::string ReadString(const std::string &section, const std::string &key,
                           const std::string &defaultValue) const;
    // Decimal, or hexadecimal with "0x" or "$"; a value that is no 32-bit integer gives the
    // default.
    std::int32_t ReadInteger(const std::string &section, const std::string &key,
                             std::int32_t defaultValue) const;
    bool SectionExists(const std::string &section) const;
    bool ValueExists(const std::string &section, const std::string &key) const;
    std::vector<std::string> ReadSection(const std::string &section) const;  // its keys

    // Each saves the file (creating it when missing). A failed save raises EOSError and leaves
    // the file as it was; a name or value the syntax cannot hold raises Exception.
    void WriteString(const std::string &section, const std::string &key, const std::string &value);
    void WriteInteger(const std::string &section, const std::string &key, std::int32_t value);
    // Several keys of one section in a single save, under the same lock and refusals as
    // WriteString: either all of them reach the file or, when the save fails, none does and the
    // file stays as it was.
    void WriteStrings(const std::string &section,
                      const std::vector<std::pair<std::string, std::string>> &entries);
    void DeleteKey(const std::string &section, const std::string &key);
    void EraseSection(const std::string &section);

private:
    std::string m_path;
};
