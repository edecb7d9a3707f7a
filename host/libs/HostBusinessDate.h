#pragma once

#include <string>

// The host's own business date, as the host computes it for its libraries: the database's date
// (the local clock when the service cannot give one) plus "SysInfo"/"AccountDateStep" days from
// the host's INI file, cut to the whole day.

// The host's INI file (ProgramIniFile): beside the executable when it can be written there, else
// in the user's configuration folder.
std::string HostExecutableIniPath();

// The database's date and time through "Get_Database_Date"; the local clock, with one notice on
// stderr, when the call fails or gives no date.
double DatabaseDateOrClock();

double HostBusinessDate();
