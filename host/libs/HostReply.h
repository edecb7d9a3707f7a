#pragma once

#include <string>

#include "platform/data/Recordset.h"

// Calls a business method and reads its reply. nullptr when the call fails (below 0) or the
// reply is no rowset; `error` then says why.
RecordsetPtr CallForRecordset(const std::string &method, const std::string &param,
                              std::string &error);
