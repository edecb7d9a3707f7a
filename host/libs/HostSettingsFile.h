#pragma once

#include <string>

// Makes `path` the settings file the module's filter dialog remembers its conditions in
// (IniFilename), creating it empty when it is missing: the dialog reads and writes only a
// settings file that exists, as a host's own file always does. A file that cannot be made is
// reported on stderr; the dialog then remembers nothing.
void UseHostSettingsFile(const std::string &path);

// Creates the folder `path` lies in (and its parents, private to the user) when it is missing;
// a failure is reported on stderr and left to the first write to find.
void CreateFolderOf(const std::string &path);
