#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

#include "context/SwitchRec.h"

// What one of the host's views lists: the account sets at a stage on a day ("Zzjdjk"), or one
// person's finished or unfinished account sets on a day ("ZZJDZL").
struct HostViewRequest {
    enum class Kind { Stage, Person };
    Kind kind = Kind::Stage;
    std::int32_t day = 0;
    int stage = 0;       // Stage: the stage code (-1 exception, 1..7)
    QString person;      // Person: the person-in-charge key
    QString personName;  // Person: the name the chart shows, for the title
    bool finished = false;

    // Equal for the same list: a repeated click finds the view already open.
    QString key() const;
    // The window's title: what is listed and the date.
    QString title() const;
    // The business method and its request.
    std::string method() const;
    std::string param() const;
};

// The caption of a stage code; empty for a code without a stage.
QString HostStageCaption(int stage);

// The view a chart click asks for. `labels` are the clicked chart's point labels in point order
// (the stage chart's captions say which stage an index is: the placeholder chart has no
// exception bar); empty when unknown, then an index counts as on a loaded chart. Nothing for an
// action of no view, an index of no stage or a person click without a key.
std::optional<HostViewRequest> HostViewRequestFor(const char *action, const SwitchRec &record,
                                                  const QStringList &labels);
