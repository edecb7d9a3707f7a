#pragma once

#include <string>

#include "qvcore_export.h"

// Where the programs find their files. In the build folder everything lies beside the
// executable (translations in translations/ there); installed, the programs are in <prefix>/bin,
// the module and the host's libraries in <prefix>/lib/qvworkprogress and read-only data in
// <prefix>/share/qvworkprogress. Both are found relative to the executable, so an unpacked package
// works wherever it is unpacked.

enum class InstallKind {
    Library,       // the module and the host's sibling libraries
    Data,          // read-only data: the business-method catalogue
    Translations,  // the user-interface translations
};

inline constexpr char kCatalogueFileName[] = "catalogue.xml";

// The folder of `kind` for an executable in `executableFolder`: the installed location when
// `executableFolder` is a "bin" folder beside an installed library folder, else the build
// folder's (`executableFolder` itself, its translations/ for translations).
QV_CORE_EXPORT std::string InstallFolderFor(InstallKind kind, const std::string &executableFolder);
// The same for this process's executable. Any thread.
QV_CORE_EXPORT std::string InstallFolder(InstallKind kind);
// `fileName` in InstallFolder(kind).
QV_CORE_EXPORT std::string InstallFile(InstallKind kind, const std::string &fileName);

// The folder of this process's executable (the kernel's link, so it holds from any thread and
// whatever the current directory); empty when unknown.
QV_CORE_EXPORT std::string ExecutableFolder();

// The INI file a program keeps beside its executable: the executable's path with its extension
// replaced by ".ini" (added when the name has none) when that file can be written there (it is
// writable, or missing in a writable folder); otherwise the same name in the program's folder of
// the user's configuration folder, `configHome`/<program>/<program>.ini.
QV_CORE_EXPORT std::string ProgramIniFileFor(const std::string &executablePath,
                                             const std::string &configHome);
// The same for this process: the configuration folder is $XDG_CONFIG_HOME when it is absolute,
// else $HOME/.config (none without HOME: the file stays beside the executable). Any thread,
// workers too (no loader or user-database calls); reads the file system afresh on each call.
QV_CORE_EXPORT std::string ProgramIniFile();
