#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

// The processing stages of an account set (field l_type of the overview records), in the order
// the stage chart shows them. Colours are host colour values ($00BBGGRR).
struct TStage {
    int code;
    const char *caption;  // before translation
    std::uint32_t color;
    // The sample height shown until the first load arrives; the exception stage has none.
    std::optional<int> placeholder;
};

std::span<const TStage> StageTable();

// The stage's caption as the chart shows it, in the chosen language.
QString stageCaption(const TStage &stage);
