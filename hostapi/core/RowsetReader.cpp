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
    // Handing pages back costs the kernel's time; it pays where the reply and the recordset are
    // hundreds of megabytes each.
    constexpr std::size_t kReleaseFrom = 64u << 20;
    if (RecordsetPtr rs = buffer.size() >= kReleaseFrom ? readRowsetXmlOnePassInPlace(buffer)
                                                        : readRowsetXmlOnePass(buffer))
        return rs;
    return readRowsetXmlTreeInPlace(buffer, reason);
}
