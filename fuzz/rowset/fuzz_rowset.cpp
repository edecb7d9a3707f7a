// The rowset reader on arbitrary replies. Whatever it accepts must write back and read again to
// the same text: the writer and reader agree on every value the reader can produce. Reading a
// copy and reading in place agree, and whatever the one-pass reader takes, the tree reader reads
// to the same recordset; read in place, it gives the text back intact when it declines. The two
// paths that find where a value's plain run ends agree wherever a value may start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hostapi/core/RowsetReaderPaths.h"
#include "hostapi/core/RowsetValueScan.h"
#include "hostapi/core/RowsetXml.h"

namespace {

void checkValueScans(std::string_view xml) {
#ifdef __SSE2__
    const char *const end = xml.data() + xml.size();
    for (std::size_t from = 0; from < xml.size(); ++from) {
        // Values start after a quote; the first bytes, whatever they are, as well.
        if (from >= 64 && xml[from - 1] != '\'' && xml[from - 1] != '"')
            continue;
        bool scalarAsWritten = true;
        bool sse2AsWritten = true;
        if (rowsetscan::valueStopScalar(xml.data() + from, end, scalarAsWritten) !=
                rowsetscan::valueStopSse2(xml.data() + from, end, sse2AsWritten) ||
            scalarAsWritten != sse2AsWritten)
            __builtin_trap();
    }
#else
    (void)xml;
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char *>(data), size);
    checkValueScans(xml);
    std::string reason;
    const RecordsetPtr rs = readRowsetXml(xml, &reason);
    // Parsed in place, the same text gives the same answer and the same reason.
    std::string inPlaceReason;
    const RecordsetPtr inPlace = readRowsetXml(std::string(xml), &inPlaceReason);
    if (!rs != !inPlace || inPlaceReason != reason ||
        (rs && writeRowsetXml(*rs) != writeRowsetXml(*inPlace)))
        __builtin_trap();
    if (const RecordsetPtr onePass = readRowsetXmlOnePass(xml)) {
        std::string treeReason;
        const RecordsetPtr tree = readRowsetXmlTree(xml, &treeReason);
        if (!tree || writeRowsetXml(*tree) != writeRowsetXml(*onePass))
            __builtin_trap();
    }
    // Read in place handing back every page it can, it reads the same, or declines and leaves
    // the text as it was.
    std::string buffer(xml);
    if (const RecordsetPtr released = readRowsetXmlOnePassInPlace(buffer, 1)) {
        if (!rs || writeRowsetXml(*released) != writeRowsetXml(*rs))
            __builtin_trap();
    } else if (buffer != xml) {
        __builtin_trap();
    }
    if (!rs) {
        if (reason.empty())
            __builtin_trap();
        return 0;
    }
    const std::string written = writeRowsetXml(*rs);
    const RecordsetPtr back = readRowsetXml(written, &reason);
    if (!back || back->RecordCount() != rs->RecordCount() ||
        back->fieldCount() != rs->fieldCount() || writeRowsetXml(*back) != written)
        __builtin_trap();
    return 0;
}
