#pragma once

#include "host/app/HostOptions.h"

class QApplication;

// One run of the demo host: its INI and settings files, the shared settings block, the business
// service on the chosen database, the module and its two views. Returns the exit code.
int RunHostSession(QApplication &app, const HostOptions &options);
