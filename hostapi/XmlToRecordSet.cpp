/*
 * Passes rowset text to readRowsetXml, keeping a temporary string an rvalue for the reader.
 */
#include "hostapi/core/RowsetXml.h"
#include "hostapi/keloLib.h"

RecordsetPtr XmlToRecordSet(std::string_view xml, std::string *reason) {
    return readRowsetXml(xml, reason);
}

RecordsetPtr XmlToRecordSet(std::string &&xml, std::string *reason) {
    return readRowsetXml(std::move(xml), reason);
}
