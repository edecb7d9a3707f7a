// The request reader on arbitrary texts, and the escaping on arbitrary values: a value XML can
// carry, escaped inside a Param element, reads back as itself; one it cannot carry is refused by
// the escaping, and in the writer's lenient form by the reader, never read back cut. Both paths
// of the escaping agree. Where the plain request path answers, the parser answers the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hostapi/core/BusinessRequest.h"
#include "hostapi/core/BusinessRequestPaths.h"
#include "hostapi/core/XmlEscape.h"
#include "hostapi/core/XmlEscapePaths.h"
#include "platform/data/Exceptions.h"

namespace {

// The escaping's two paths give the same bytes and answers.
void samePaths([[maybe_unused]] std::string_view text) {
#ifdef __SSE2__
    std::string scalar, blocks;
    const bool xml = xmlescape::appendEscapedIfXmlScalar(scalar, text);
    if (xml != xmlescape::appendEscapedIfXmlSse2(blocks, text) || (xml && scalar != blocks))
        __builtin_trap();
    scalar.clear();
    blocks.clear();
    xmlescape::appendEscapedScalar(scalar, text);
    xmlescape::appendEscapedSse2(blocks, text);
    if (scalar != blocks)
        __builtin_trap();
#endif
}

// The plain path, where it answers, agrees with the parser in answer, reason and attributes.
void samePlainAnswer(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return;
    BusinessRequest plain, parsed;
    std::string plainReason, parsedReason;
    const businessrequest::Plain answer = businessrequest::readPlain(text, plain, &plainReason);
    if (answer == businessrequest::Plain::Other)
        return;
    const bool read = businessrequest::readParsed(text, parsed, &parsedReason);
    if (read != (answer == businessrequest::Plain::Read) || plainReason != parsedReason ||
        plain.attributes != parsed.attributes)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    samePaths(text);
    samePlainAnswer(text);
    BusinessRequest request;
    std::string reason;
    if (readBusinessRequest(text, request, &reason)) {
        for (const auto &[name, value] : request.attributes) {
            if (findNonXmlCharacter(value) != std::string_view::npos)
                __builtin_trap();
        }
    } else if (reason.empty()) {
        __builtin_trap();
    }

    const bool carried = findNonXmlCharacter(text) == std::string_view::npos;
    std::string escaped;
    try {
        escaped = escapeXmlAttribute(text);
    } catch (const Exception &) {
        if (carried)
            __builtin_trap();
        std::string lenient = "<Param v=\"";
        appendXmlAttributeEscaped(lenient, text);
        lenient += "\"/>";
        if (readBusinessRequest(lenient, request, &reason) || reason.empty())
            __builtin_trap();
        return 0;
    }
    if (!carried)
        __builtin_trap();
    const std::string param = "<Param v=\"" + escaped + "\" w='" + escaped + "'/>";
    if (!readBusinessRequest(param, request, &reason))
        __builtin_trap();
    const std::string *v = request.find("v");
    const std::string *w = request.find("w");
    if (!v || !w || *v != text || *w != text)
        __builtin_trap();
    return 0;
}
