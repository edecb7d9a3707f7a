#include "hostapi/core/RowsetReaderPaths.h"
#include "hostapi/core/RowsetXml.h"

RecordsetPtr readRowsetXml(std::string_view xml, std::string *reason) {
    if (RecordsetPtr rs = readRowsetXmlOnePass(xml))
        return rs;
    return readRowsetXmlTree(xml, reason);
}

RecordsetPtr readRowsetXml(std::string &&xml, std::string *reason) {
    // The text is taken over: read where it stands, and gone once the recordset is read.
    std::string buffer = std::move(xml);
    if (RecordsetPtr rs = readRowsetXmlOnePass(buffer))
        return rs;
    return readRowsetXmlTreeInPlace(buffer, reason);
}
