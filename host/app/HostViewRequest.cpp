/*
 * Translates a chart click into a description of one list, and that description into a window key,
 * a title and a business request. HostViewRequestFor settles which kind of list is meant and
 * checks the index or the person key; the member functions then derive their texts from the stored
 * fields alone. One stage table serves both directions, caption to code for clicks and code to
 * caption for titles, so the two cannot drift apart.
 */
#include "host/app/HostViewRequest.h"

#include <array>

#include "hostapi/core/Trunc.h"
#include "hostapi/core/XmlEscape.h"
#include "platform/data/OleDate.h"

namespace {

struct StageCaption {
    int code;
    const char *caption;
};

// The stages as the host's database codes them, in the stage chart's order after a load.
constexpr std::array<StageCaption, 8> kStages{{{-1, "异常"},
                                               {1, "未开始"},
                                               {2, "读文件"},
                                               {3, "清算"},
                                               {4, "生成凭证"},
                                               {5, "生成估值表"},
                                               {6, "对账"},
                                               {7, "估值表确认"}}};

// A day that formatOleDate cannot express is shown as its plain number, so the title still names
// the day.
QString dayText(std::int32_t day) {
    return QString::fromStdString(formatOleDate(day).value_or(std::to_string(day)));
}

std::optional<int> stageOfCaption(const QString &caption) {
    for (const StageCaption &stage : kStages) {
        if (caption == QString::fromUtf8(stage.caption))
            return stage.code;
    }
    return std::nullopt;
}

}  // namespace

QString HostStageCaption(int stage) {
    for (const StageCaption &entry : kStages) {
        if (entry.code == stage)
            return QString::fromUtf8(entry.caption);
    }
    return {};
}

QString HostViewRequest::key() const {
    if (kind == Kind::Stage)
        return QStringLiteral("stage:%1:%2").arg(day).arg(stage);
    // The person key comes last, so a colon or a percent sign in it cannot be mistaken for another
    // field. personName is left out: a changed label still finds the same window.
    return QStringLiteral("person:%1:%2:%3").arg(day).arg(finished ? 1 : 0).arg(person);
}

QString HostViewRequest::title() const {
    if (kind == Kind::Stage)
        return QStringLiteral("%1 · %2").arg(HostStageCaption(stage), dayText(day));
    return QStringLiteral("%1 · %2 · %3")
        .arg(personName.isEmpty() ? person : personName,
             finished ? QStringLiteral("已完成") : QStringLiteral("未完成"), dayText(day));
}

std::string HostViewRequest::method() const {
    return kind == Kind::Stage ? "Stage_Account_List" : "Person_Account_List";
}

std::string HostViewRequest::param() const {
    std::string text = "<Param Ywrq=\"" + std::to_string(day) + "\"";
    if (kind == Kind::Stage)
        text += " Stage=\"" + std::to_string(stage) + "\"";
    else
        text += " Fzr=\"" + escapeXmlAttribute(person.toStdString()) + "\" Finished=\"" +
                (finished ? "1" : "0") + "\"";
    return text + "/>";
}

std::optional<HostViewRequest> HostViewRequestFor(const char *action, const SwitchRec &record,
                                                  const QStringList &labels) {
    const QString name = action ? QString::fromUtf8(action) : QString();
    const int index = record.IntValue2;
    HostViewRequest request;
    request.day = Trunc(record.DateValue);
    if (name == QLatin1String("Zzjdjk")) {
        request.kind = HostViewRequest::Kind::Stage;
        if (!labels.isEmpty()) {
            if (index < 0 || index >= labels.size())
                return std::nullopt;
            // The caption decides, not the position: on a chart that begins with 未开始, index 1 is
            // 读文件 and gives code 2.
            const std::optional<int> stage = stageOfCaption(labels[index]);
            if (!stage)
                return std::nullopt;
            request.stage = *stage;
        } else {
            if (index < 0 || index >= static_cast<int>(kStages.size()))
                return std::nullopt;
            // Without labels the index counts along kStages: index 1 gives code 1, and index 0 the
            // exception stage, -1.
            request.stage = kStages[static_cast<std::size_t>(index)].code;
        }
        return request;
    }
    if (name == QLatin1String("ZZJDZL")) {
        if (!record.StrValue1 || !*record.StrValue1)
            return std::nullopt;
        request.kind = HostViewRequest::Kind::Person;
        request.person = QString::fromUtf8(record.StrValue1);
        request.finished = record.IntValue1 == 0;
        // An index outside the labels does not stop the view; personName stays empty and title()
        // shows the person key instead.
        if (index >= 0 && index < labels.size())
            request.personName = labels[index];
        return request;
    }
    return std::nullopt;
}
