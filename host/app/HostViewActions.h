#pragma once

#include <QStringList>

#include "context/SwitchRec.h"

class HostViews;
class QWidget;

// The labels of the first series of the chart "Chart1" inside `frame`, in point order; empty
// when the frame has no such chart.
QStringList ChartPointLabels(QWidget *frame);

// Opens the view a chart click of the module asks for: "Zzjdjk" from the progress view
// `progress` (its chart says which stage the index is), "ZZJDZL" from the overview `overview`.
// Other actions and indexes of no stage open nothing.
void OpenHostView(HostViews &views, const char *action, const SwitchRec &record, QWidget *progress,
                  QWidget *overview);
