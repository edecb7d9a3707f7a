#include "progress/ProgressUnitState.h"

TProgressUnitState &ProgressUnit() {
    static TProgressUnitState state;
    return state;
}

TZZJDZLUnitState &ZZJDZLUnit() {
    static TZZJDZLUnitState state;
    return state;
}

void ReleaseFrameUnits() noexcept {
    ZZJDZLUnit().ChartRecordset.reset();
    ProgressUnit().ExceptionRecordset.reset();
    ProgressUnit().OverviewRecordset.reset();
}
