#include "hostapi/core/RowsetXml.h"
#include "hostapi/keloLib.h"

RecordsetPtr XmlToRecordSet(std::string_view xml, std::string *reason) {
    return readRowsetXml(xml, reason);
}
