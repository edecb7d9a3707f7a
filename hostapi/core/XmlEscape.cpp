#include "hostapi/core/XmlEscape.h"

namespace {

bool needsEscape(unsigned char c) {
    return c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

}  // namespace

void appendXmlAttributeEscaped(std::string &out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needsEscape(c))
            continue;
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // Attribute-value normalisation would turn raw tabs and line breaks into blanks.
                out += "&#";
                out += std::to_string(c);
                out += ';';
        }
    }
    out.append(text.data() + start, text.size() - start);
}

std::string escapeXmlAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendXmlAttributeEscaped(out, text);
    return out;
}
