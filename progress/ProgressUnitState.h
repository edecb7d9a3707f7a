#pragma once

#include "platform/data/Recordset.h"

// Module-wide values of the progress frames, shared by every TFrameProgress and touched on the
// user-interface thread only. The recordset references count as owners.
struct TProgressUnitState {
    double ViewDate = 0;  // the business date of the last load
    RecordsetPtr OverviewRecordset;
    RecordsetPtr ExceptionRecordset;
};
TProgressUnitState &progressUnit();

// Module-wide values of the overview frames, shared by every TFrameZZJDZL.
struct TZZJDZLUnitState {
    double ViewDate = 0;
    RecordsetPtr ChartRecordset;
};
TZZJDZLUnitState &zzjdzlUnit();

// Module unload: the overview unit lets go of its recordset, then the progress unit of its
// exception and overview recordsets.
void releaseFrameUnits() noexcept;
