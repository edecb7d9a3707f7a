/*
 * Exports two lookups that ask the host's business service: the database's date, and a
 * dictionary's entries copied into string lists. The dictionary call turns both a failed request
 * and a thrown exception into -1 and a line on stderr, so these exceptions do not cross the C
 * interface.
 */
#include <QCoreApplication>
#include <cstdio>

#include "host/libs/HostBusinessDate.h"
#include "host/libs/HostReply.h"
#include "host/libs/qvCommonExports.h"
#include "hostapi/core/XmlEscape.h"

extern "C" {

double QV_STDCALL GetDatabaseDate() {
    return DatabaseDateOrClock();
}

std::int32_t QV_STDCALL FillDictionaryToItems(const char *dictName, QStringList *values,
                                              QStringList *captions) {
    try {
        // A null name is sent as an empty one; escaping keeps quotes or ampersands in the name
        // from breaking the attribute.
        const std::string request =
            "<Param DictName=\"" + escapeXmlAttribute(dictName ? dictName : "") + "\"/>";
        std::string error;
        const RecordsetPtr recordset = CallForRecordset("Get_Dictionary", request, error);
        if (!recordset) {
            std::fprintf(
                stderr, "qvCommon: %s\n",
                QCoreApplication::translate("qvCommon", "无法读取字典“%1”：%2")
                    .arg(QString::fromUtf8(dictName ? dictName : ""), QString::fromStdString(error))
                    .toUtf8()
                    .constData());
            return -1;
        }
        // A missing column throws here, before a row is read, and ends in the handler below with
        // -1.
        const int valueField = recordset->fieldIndexOrThrow("value");
        const int captionField = recordset->fieldIndexOrThrow("caption");
        // Filled apart from the caller's lists and moved over after the last row, so an exception
        // halfway leaves those lists unchanged.
        QStringList newValues;
        QStringList newCaptions;
        for (recordset->MoveFirst(); !recordset->EOF_(); recordset->MoveNext()) {
            newValues.append(QString::fromStdString(recordset->value(valueField).toString()));
            newCaptions.append(QString::fromStdString(recordset->value(captionField).toString()));
        }
        if (values)
            *values = std::move(newValues);
        if (captions)
            *captions = std::move(newCaptions);
        return static_cast<std::int32_t>(recordset->RecordCount());
    } catch (const std::exception &e) {
        std::fprintf(
            stderr, "qvCommon: %s\n",
            QCoreApplication::translate("qvCommon", "无法读取字典“%1”：%2")
                .arg(QString::fromUtf8(dictName ? dictName : ""), QString::fromUtf8(e.what()))
                .toUtf8()
                .constData());
        return -1;
    }
}
}
