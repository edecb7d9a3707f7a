#pragma once

#include <QString>

class HostViews;
class QWidget;

// --click-bars: clicks every drawn bar of the progress chart and the first person's two bars of
// the overview chart with the mouse, as a user would, waits for each view the click opens to
// load, and prints one line per view on stdout:
//   view Zzjdjk <index> rows <count> title <title>
//   view ZZJDZL <index> <series> rows <count> title <title>
// With `shotBase` set, each view is also saved as <shotBase>.view<n>.png. False when a click
// opened no view or a view did not load.
bool ClickEveryBar(HostViews &views, QWidget *progress, QWidget *overview, const QString &shotBase);
