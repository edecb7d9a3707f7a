/*
 * Works out the business date from the database's date and a day offset in the INI file. The date
 * comes through the business service, and the local clock replaces it on a failed call, an empty
 * reply, an unusable value or an exception.
 */
#include "host/libs/HostBusinessDate.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "host/libs/HostReply.h"
#include "hostapi/core/InstallPaths.h"
#include "hostapi/qvLib.h"
#include "platform/data/OleDate.h"

namespace {

// The local clock stands in silently after the first notice.
void warnClockFallback(const char *reason) {
    // exchange() hands back the old value, so exactly one caller prints even when several threads
    // arrive together.
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        std::fprintf(stderr, "qvCommon: 无法读取数据库日期，使用本机时间：%s\n", reason);
}

}  // namespace

std::string HostExecutableIniPath() {
    return ProgramIniFile();
}

double DatabaseDateOrClock() {
    try {
        std::string error;
        const RecordsetPtr recordset = CallForRecordset("Get_Database_Date", "<Param />", error);
        if (recordset && recordset->RecordCount() > 0 && recordset->fieldCount() > 0) {
            recordset->MoveFirst();
            const double date = recordset->value(0).toDate();
            if (std::isfinite(date))
                return date;
        }
        warnClockFallback(error.c_str());
    } catch (const std::exception &e) {
        warnClockFallback(e.what());
    }
    return oleDateNow();
}

// For example, 45000.75 with a step of -1 becomes 44999.75 and is cut to 44999.
double HostBusinessDate() {
    std::int32_t step = 0;
    ReadIniValue(HostExecutableIniPath(), "SysInfo", "AccountDateStep", step);
    // The step is added before the time of day is dropped.
    return std::trunc(DatabaseDateOrClock() + step);
}
