#pragma once

#include <QString>
#include <functional>

class QWidget;

// Asks where the export command writes: the chosen path, empty for none. Until a host or test
// installs its own, a save dialog offers .xlsx and .csv and starts at `suggested`.
using TExportPathChooser = std::function<QString(QWidget *parent, const QString &suggested)>;

// Installs the chooser of every list frame's export command; an empty function restores the
// save dialog.
void SetExportPathChooser(TExportPathChooser chooser);
