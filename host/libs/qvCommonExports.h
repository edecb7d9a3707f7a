#pragma once

// Entry points of libqvCommon.so (found by name as "qvCommon.dll").

#include <QStringList>
#include <cstdint>

#include "platform/data/CallingConvention.h"
#include "qvCommon_export.h"

extern "C" {
// The database's current date and time (business method "Get_Database_Date") as an OLE
// Automation date; the local clock when the database does not answer.
QV_COMMON_EXPORT double QV_STDCALL GetDatabaseDate();

// Replaces the lists' contents (each may be null) with the entries of the host dictionary
// `dictName` (business method "Get_Dictionary"), in step, and returns their count; -1 when
// the dictionary cannot be read, leaving the lists as they were.
QV_COMMON_EXPORT std::int32_t QV_STDCALL FillDictionaryToItems(const char *dictName,
                                                               QStringList *values,
                                                               QStringList *captions);
}
