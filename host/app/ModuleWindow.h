#pragma once

#include <QString>

#include "host/app/HostOptions.h"

class QApplication;

// Loads the module, docks its two views into the host's window and runs it until it closes (or,
// with --screenshot, until both views' first loads have handed over and the window is saved),
// then unloads the module. Returns the exit code.
int showModule(QApplication &app, const HostOptions &options, const QString &databaseText);
