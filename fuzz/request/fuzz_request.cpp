// The request reader on arbitrary texts, and the escaping on arbitrary values: an escaped value
// inside a Param element reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hostapi/core/BusinessRequest.h"
#include "hostapi/core/XmlEscape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    BusinessRequest request;
    std::string reason;
    if (!readBusinessRequest(text, request, &reason) && reason.empty())
        __builtin_trap();

    // A NUL cannot stand in XML at all, escaped or not.
    if (text.find('\0') != std::string_view::npos)
        return 0;
    const std::string param =
        "<Param v=\"" + escapeXmlAttribute(text) + "\" w='" + escapeXmlAttribute(text) + "'/>";
    if (!readBusinessRequest(param, request, &reason))
        __builtin_trap();
    const std::string *v = request.find("v");
    const std::string *w = request.find("w");
    if (!v || !w || *v != text || *w != text)
        __builtin_trap();
    return 0;
}
