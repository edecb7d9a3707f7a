// The settings-file reader on arbitrary files, through the class the host and the module use:
// whatever a file holds, reading never fails, every key a section lists reads back, and a save
// of one key changes that key only.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hostapi/qvIniFile.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"

namespace {

// One file per process, rewritten for each input.
const std::string &scratchFile() {
    static const std::string path = [] {
        std::string name = "/tmp/fuzz_ini.XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(scratchFile().c_str()); });
        return name;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string &path = scratchFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));

    TqvIniFile ini(path);
    // The first section a file names, as a user's edit would leave it.
    std::string section = "LastSelect";
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (const auto open = text.find('['); open != std::string_view::npos) {
        const auto close = text.find(']', open);
        if (close != std::string_view::npos)
            section = std::string(text.substr(open + 1, close - open - 1));
    }
    const std::vector<std::string> keys = ini.ReadSection(section);
    if (!keys.empty() && !ini.SectionExists(section))
        __builtin_trap();
    std::vector<std::string> values;
    for (const std::string &key : keys) {
        if (!ini.ValueExists(section, key))
            __builtin_trap();
        values.push_back(ini.ReadString(section, key, {}));
        ini.ReadInteger(section, key, 0);
    }

    // A name the syntax cannot hold is refused; otherwise the key saved reads back and every
    // other key of the section keeps its value.
    try {
        ini.WriteString(section, "FuzzKey", "v=1; x");
    } catch (const Exception &) {
        return 0;
    }
    if (ini.ReadString(section, "FuzzKey", {}) != "v=1; x")
        __builtin_trap();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!equalsIgnoringAsciiCase(keys[i], "FuzzKey") &&
            ini.ReadString(section, keys[i], {}) != values[i])
            __builtin_trap();
    }
    return 0;
}
