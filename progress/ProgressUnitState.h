#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/data/Recordset.h"

// Records per stage code -1..7 (slot code + 1) of one overview recordset, counted where it was
// read (a worker) so that the chart build need not walk it on the user-interface thread.
struct TStageCounts {
    const Recordset *countedFrom = nullptr;  // valid only while this is the unit's recordset
    std::array<std::int64_t, 9> counts{};
};

// Module-wide values of the progress frames, shared by every TFrameProgress and touched on the
// user-interface thread only. The recordset references count as owners.
struct TProgressUnitState {
    double ViewDate = 0;  // the business date of the last load
    RecordsetPtr OverviewRecordset;
    RecordsetPtr ExceptionRecordset;
    std::optional<TStageCounts> OverviewStageCounts;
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
