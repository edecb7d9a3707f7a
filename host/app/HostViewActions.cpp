/*
 * Turns a click on a module's chart into a call to HostViews::open. The labels read out of the
 * chart go with the action and record to HostViewRequestFor, and no view opens when that returns
 * nothing.
 */
#include "host/app/HostViewActions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>

#include "host/app/HostViewRequest.h"
#include "host/app/HostViews.h"

QStringList ChartPointLabels(QWidget *frame) {
    QStringList labels;
    QWidget *chart = frame ? frame->findChild<QWidget *>(QStringLiteral("Chart1")) : nullptr;
    QString json;
    // The chart is the module's: reached by name, as the host reaches every part of it.
    if (!chart || !QMetaObject::invokeMethod(chart, "DumpSeries", Qt::DirectConnection,
                                             Q_RETURN_ARG(QString, json)))
        return labels;
    // Text that is not a JSON array raises no error but gives an empty array, so the caller gets
    // an empty list, the same as when there is no chart.
    const QJsonArray series = QJsonDocument::fromJson(json.toUtf8()).array();
    if (series.isEmpty())
        return labels;
    for (const QJsonValue &point : series[0].toObject()[QStringLiteral("points")].toArray())
        labels.append(point.toObject()[QStringLiteral("label")].toString());
    return labels;
}

void OpenHostView(HostViews &views, const char *action, const SwitchRec &record, QWidget *progress,
                  QWidget *overview) {
    const QString name = action ? QString::fromUtf8(action) : QString();
    QWidget *source = name == QLatin1String("ZZJDZL") ? overview : progress;
    if (const auto request = HostViewRequestFor(action, record, ChartPointLabels(source)))
        views.open(*request);
}
