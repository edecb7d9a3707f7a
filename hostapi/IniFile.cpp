/*
 * Reads and writes settings by section and key, holding no parsed document between calls. Each
 * read loads the file anew through IniDocument::load with forWriting false, so an unreadable file
 * looks empty and yields defaults. Each write runs a lambda inside IniDocument::update, whose
 * result decides whether the file is saved. Integers travel as text: written in decimal, read back
 * through parseInteger.
 */
#include <sys/stat.h>
#include <charconv>
#include <cstdint>

#include "hostapi/IniDocument.h"
#include "hostapi/qvIniFile.h"

namespace {

// Accepts an optional sign, then decimal digits or hex after 0x or $: "-$10" gives -16. `out` is
// written only on success, which lets callers preset a default.
bool parseInteger(std::string_view text, std::int32_t &out) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    // from_chars takes a minus sign itself, so without this test "--5" would pass as 5.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return false;
    std::int64_t value = 0;
    // The whole text must be consumed: "12a" stops early and fails, as does a bare "0x", which is
    // too short for the hex branch.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    if (negative)
        value = -value;
    // Checked after the sign is applied, so -2147483648 passes while 2147483648 and 0xFFFFFFFF
    // fail.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

std::string &IniFilename() {
    static std::string path;
    return path;
}

// Leaves `value` untouched when the key is absent or its text is no 32-bit integer.
void ReadIniValue(const std::string &path, const std::string &section, const std::string &key,
                  std::int32_t &value) {
    const auto text = IniDocument::load(path, false).value(section, key);
    std::int32_t parsed = 0;
    if (text && parseInteger(*text, parsed))
        value = parsed;
}

TqvIniFile::TqvIniFile() : m_path(IniFilename()) {}

TqvIniFile::TqvIniFile(std::string path) : m_path(std::move(path)) {}

bool TqvIniFile::FileExists() const {
    struct stat st {};
    return !m_path.empty() && ::stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string TqvIniFile::ReadString(const std::string &section, const std::string &key,
                                   const std::string &defaultValue) const {
    // The default replaces only an absent value; an empty string that was found is returned as it
    // is.
    return IniDocument::load(m_path, false).value(section, key).value_or(defaultValue);
}

std::int32_t TqvIniFile::ReadInteger(const std::string &section, const std::string &key,
                                     std::int32_t defaultValue) const {
    std::int32_t value = defaultValue;
    ReadIniValue(m_path, section, key, value);
    return value;
}

bool TqvIniFile::SectionExists(const std::string &section) const {
    return IniDocument::load(m_path, false).hasSection(section);
}

bool TqvIniFile::ValueExists(const std::string &section, const std::string &key) const {
    return IniDocument::load(m_path, false).value(section, key).has_value();
}

std::vector<std::string> TqvIniFile::ReadSection(const std::string &section) const {
    return IniDocument::load(m_path, false).keys(section);
}

void TqvIniFile::WriteString(const std::string &section, const std::string &key,
                             const std::string &value) {
    IniDocument::update(m_path, [&](IniDocument &doc) {
        doc.set(section, key, value);
        return true;
    });
}

void TqvIniFile::WriteInteger(const std::string &section, const std::string &key,
                              std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

// All entries go into one update, so they share a single load and save.
void TqvIniFile::WriteStrings(const std::string &section,
                              const std::vector<std::pair<std::string, std::string>> &entries) {
    IniDocument::update(m_path, [&](IniDocument &doc) {
        for (const auto &[key, value] : entries)
            doc.set(section, key, value);
        return true;
    });
}

void TqvIniFile::DeleteKey(const std::string &section, const std::string &key) {
    // removeKey's result is passed on, so a key that was not there causes no save.
    IniDocument::update(m_path, [&](IniDocument &doc) { return doc.removeKey(section, key); });
}

void TqvIniFile::EraseSection(const std::string &section) {
    IniDocument::update(m_path, [&](IniDocument &doc) { return doc.removeSection(section); });
}
