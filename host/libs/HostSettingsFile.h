#pragma once

#include <string>

// Makes `path` the settings file the module's filter dialog remembers its conditions in
// (IniFilename), creating it empty when it is missing: the dialog reads and writes only a
// settings file that exists, as a host's own file always does. A file that cannot be made is
// reported on stderr; the dialog then remembers nothing.
void UseHostSettingsFile(const std::string &path);
