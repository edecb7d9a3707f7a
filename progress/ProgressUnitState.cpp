/*
 * Keeps each frame kind's shared state in a function-local static, built on first use.
 */
#include "progress/ProgressUnitState.h"

TProgressUnitState &progressUnit() {
    static TProgressUnitState state;
    return state;
}

TZZJDZLUnitState &zzjdzlUnit() {
    static TZZJDZLUnitState state;
    return state;
}

void releaseFrameUnits() noexcept {
    zzjdzlUnit().ChartRecordset.reset();
    progressUnit().ExceptionRecordset.reset();
    progressUnit().OverviewRecordset.reset();
    // Dropped with its recordset: countedFrom is a bare address a later recordset could reuse.
    progressUnit().OverviewStageCounts.reset();
}
