#pragma once

// The two paths behind readRowsetXml. The one-pass reader takes the plain form every writer
// produces (elements, attributes, white space) and builds no parse tree: the reply's bytes are
// the only copy besides the recordset. It declines whatever else it meets, and the tree reader
// then answers, so both together give exactly the tree reader's results and reasons. Public for
// the tests and the fuzz target, which check that the two agree.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/data/Recordset.h"
#include "qvcore_export.h"

// The recordset the tree reader would give, or nullptr when the one-pass reader declines: on
// any fault and on anything outside the plain form (comments, processing instructions, CDATA,
// text, entities other than the five and character references, a zero byte).
QV_CORE_EXPORT RecordsetPtr readRowsetXmlOnePass(std::string_view xml);

// The same on a text handed over: the pages of rows written as the rowset writer writes them
// are handed back to the system while the recordset grows (every `releaseStep` bytes), so the
// reply and the recordset are never both whole. When it declines, it writes them back from
// the recordset first: `buffer` is then as it was, for the tree reader.
inline constexpr std::size_t kRowsetReleaseStep = 4u << 20;
QV_CORE_EXPORT RecordsetPtr
readRowsetXmlOnePassInPlace(std::string &buffer, std::size_t releaseStep = kRowsetReleaseStep);

// The parse-tree reader: every fault gets its reason. `inPlace` parses the text itself (it is
// changed and must end with its terminating zero, which `xml.size()` leaves out).
QV_CORE_EXPORT RecordsetPtr readRowsetXmlTree(std::string_view xml, std::string *reason);
QV_CORE_EXPORT RecordsetPtr readRowsetXmlTreeInPlace(std::string &buffer, std::string *reason);
