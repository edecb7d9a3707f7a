/*
 * Wraps the host's services in plain C++ calls. The date, dictionary and skin functions look up a
 * library entry point by name and cope with its absence: the local clock, a count of 0, or no
 * action. System parameters instead travel as an XML request through the gateway, and the reply is
 * parsed into a record set. Entry points are looked up again on each use, and no state is kept
 * here.
 */
#include "context/qvPubUtils.h"

#include <cmath>

#include "context/HostEntryPoints.h"
#include "context/SharedSettings.h"
#include "hostapi/core/InstallPaths.h"
#include "hostapi/core/XmlEscape.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/OleDate.h"

namespace {

// Exact match on the whole name; these dictionaries get prefixed captions when the caller leaves
// the choice open.
bool isAccountSetDictionary(const std::string &name) {
    return name == "用户账套" || name == "基金账套" || name == "管理账套";
}

}  // namespace

std::string HostIniPath() {
    return ProgramIniFile();
}

GetDatabaseDateProc LookUpDatabaseDate() {
    // The cast is unchecked: signature and calling convention must match the library's export.
    return reinterpret_cast<GetDatabaseDateProc>(GetLibProcAddress(kQvCommonDll, kGetDatabaseDate));
}

double GetBusinessDate() {
    return GetBusinessDate(LookUpDatabaseDate());
}

double GetBusinessDate(GetDatabaseDateProc databaseDate) {
    // Starts at 0 so that no days are added unless the read stores a step.
    std::int32_t step = 0;
    ReadIniValue(HostIniPath(), "SysInfo", "AccountDateStep", step);
    const double now = databaseDate ? databaseDate() : oleDateNow();
    // The step is added before the time of day is dropped.
    return std::trunc(now + step);
}

std::int32_t GetSysParam(std::int32_t fundId, const std::string &paramName,
                         const std::string &defaultValue, std::string &value) {
    // Set first, so every early return below leaves the default in place.
    value = defaultValue;
    // The name and the default are escaped, so neither can add attributes or end the element.
    const std::string request = "<Param FundID=\"" + std::to_string(fundId) + "\" Param=\"" +
                                escapeXmlAttribute(asciiUppercased(paramName)) + "\" Default=\"" +
                                escapeXmlAttribute(defaultValue) + "\" Desc=\"\"/>";
    Variant reply;
    std::string error;
    const int result = BussinessMethod("Get_Account_SysParam", request, reply, error);
    if (result < 0) {
        if (!error.empty())
            qvMsgBox(error, "获取参数", kMbIconWarning);
        return result;
    }
    const RecordsetPtr recordset = XmlToRecordSet(reply.takeString());
    // An empty reply is no failure: the caller gets the default together with the gateway's
    // non-negative code.
    if (!recordset || recordset->RecordCount() <= 0 || recordset->fieldCount() == 0)
        return result;
    recordset->MoveFirst();
    value = recordset->value(0).toString();
    return result;
}

std::string GetSysParam(std::int32_t fundId, const std::string &paramName,
                        const std::string &defaultValue) {
    std::string value;
    // The result code is dropped, so a caller cannot tell a failure from a parameter that equals
    // its default.
    GetSysParam(fundId, paramName, defaultValue, value);
    return value;
}

int FillDictionary(const std::string &dictName, QStringList *values, QStringList *captions) {
    return FillDictionary(dictName, values, captions, Variant::null(), false);
}

int FillDictionary(const std::string &dictName, QStringList *values, QStringList *captions,
                   const Variant &prefixValues, bool addAll) {
    const auto fill = reinterpret_cast<FillDictionaryToItemsProc>(
        GetLibProcAddress(kQvCommonDll, kFillDictionaryToItems));
    if (!fill)
        return 0;
    // QStringList has no observers, so there is no batch update to bracket the fill with.
    const int count = fill(dictName.c_str(), values, captions);
    if (count > 0) {
        // Only a Boolean overrides the choice by dictionary name; a number or text counts as
        // undecided.
        const bool prefix = prefixValues.type() == VarType::Boolean
                                ? prefixValues.asBoolUnchecked()
                                : isAccountSetDictionary(dictName);
        if (prefix && values && captions) {
            // A library that reports more entries than it filled must not make us read past
            // the lists.
            const qsizetype n = std::min<qsizetype>({count, values->size(), captions->size()});
            for (qsizetype i = 0; i < n; ++i)
                (*captions)[i] = (*values)[i] + u'_' + (*captions)[i];
        }
        // Runs after the prefixing, so the added caption stays without "0_". The returned count
        // leaves this entry out: three entries give lists of four and a result of 3.
        if (addAll && count > 1) {
            if (values)
                values->prepend(QStringLiteral("0"));
            if (captions)
                captions->prepend(QStringLiteral("<全部>"));
        }
    }
    return count;
}

void SkinForm(QWidget *form, std::int32_t param) {
    const auto skin =
        reinterpret_cast<SkinDialogFormProc>(GetLibProcAddress(kQvSkinDll, kSkinDialogForm));
    if (skin && SharedSettings())
        skin(form, param);
}
