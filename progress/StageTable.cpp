/*
 * Fixes the stages' order, colours and sample heights in one constant table; captions are
 * translated at each call.
 */
#include "progress/StageTable.h"

#include <QCoreApplication>
#include <array>

namespace {

// Row order matters: row 0 must stay the exception stage, and clicks send the bar's index to the
// host. Codes index nine counters as code + 1, so 7 takes the last, slot 8.
constexpr std::array<TStage, 8> kStages{{
    {-1, QT_TRANSLATE_NOOP("Stage", "异常"), 0x000000FF, std::nullopt},
    {1, QT_TRANSLATE_NOOP("Stage", "未开始"), 0x00D7FFFF, 18},
    {2, QT_TRANSLATE_NOOP("Stage", "读文件"), 0x0091F759, 20},
    {3, QT_TRANSLATE_NOOP("Stage", "清算"), 0x00808000, 36},
    {4, QT_TRANSLATE_NOOP("Stage", "生成凭证"), 0x00FF00FF, 12},
    {5, QT_TRANSLATE_NOOP("Stage", "生成估值表"), 0x00F0CAA6, 60},
    {6, QT_TRANSLATE_NOOP("Stage", "对账"), 0x00FFFF00, 15},
    {7, QT_TRANSLATE_NOOP("Stage", "估值表确认"), 0x00008000, 16},
}};

}  // namespace

std::span<const TStage> StageTable() {
    return kStages;
}

QString stageCaption(const TStage &stage) {
    return QCoreApplication::translate("Stage", stage.caption);
}
