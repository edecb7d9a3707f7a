#pragma once

// The two paths behind readBusinessRequest: the plain form every caller sends
// (`<Param a="v" b='w'/>`, ASCII names, blanks between) read without a parse tree, and the XML
// parser for everything else. Where the plain path answers, both give the same attributes, the
// same answer and the same reason; public for the tests and the fuzz target, which check that.

#include <string>
#include <string_view>

#include "hostapi/core/BusinessRequest.h"
#include "qvcore_export.h"

namespace businessrequest {

enum class Plain {
    Read,     // well-formed, its attributes read
    Refused,  // well-formed, but an attribute is repeated or its value is refused
    Other,    // not of the plain form: the parser decides
};

// Fills only `request.attributes` (cleared first).
QV_CORE_EXPORT Plain readPlain(std::string_view text, BusinessRequest &request,
                               std::string *reason);
QV_CORE_EXPORT bool readParsed(std::string_view text, BusinessRequest &request,
                               std::string *reason);

}  // namespace businessrequest
