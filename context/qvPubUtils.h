#pragma once

// The host context: the business date, system parameters, host dictionaries and the dialog
// skin hook, each reached through the host's gateway and sibling libraries.

#include <QStringList>
#include <cstdint>
#include <string>

#include "platform/data/CallingConvention.h"
#include "platform/data/Variant.h"

class QWidget;

// The host's INI file, found as the host finds it (ProgramIniFile): beside the host executable
// when it can be written there, else in the user's configuration folder.
std::string HostIniPath();

// The date every progress query is made for: the database's date and time (the local clock
// when the host's library does not give one) plus "SysInfo"/"AccountDateStep" days from the
// host's INI file, cut to the whole day. Reads both afresh on every call; any thread.
double GetBusinessDate();
// The same with the database clock already looked up (nullptr: the local clock). A worker uses
// this so that it never enters the dynamic loader, which a module unload holds while it waits
// for the worker.
double GetBusinessDate(double(QV_STDCALL *databaseDate)());
// The host's database clock as GetBusinessDate finds it, or nullptr.
double(QV_STDCALL *LookUpDatabaseDate())();

// Asks the host for a system parameter through "Get_Account_SysParam". `value` becomes
// `defaultValue`, then the first field of the reply's first record when there is one. Returns
// the gateway's result code; a failure shows its text under "获取参数". User-interface thread.
std::int32_t GetSysParam(std::int32_t fundId, const std::string &paramName,
                         const std::string &defaultValue, std::string &value);
// The same, returning the value.
std::string GetSysParam(std::int32_t fundId, const std::string &paramName,
                        const std::string &defaultValue);

// Fills the lists (each may be null) from the host dictionary `dictName` and returns the entry
// count; 0 and nothing changed when the host's library lacks the entry point.
// prefixValues: true makes each caption "value_caption"; Null or a non-Boolean decides by the
// dictionary (the account-set dictionaries are prefixed). addAll puts "0"/"<全部>" first when
// there are at least two entries.
int FillDictionary(const std::string &dictName, QStringList *values, QStringList *captions);
int FillDictionary(const std::string &dictName, QStringList *values, QStringList *captions,
                   const Variant &prefixValues, bool addAll);

// Lets the host restyle a dialog; does nothing without the host's skin library or without the
// shared settings block.
void SkinForm(QWidget *form, std::int32_t param);
