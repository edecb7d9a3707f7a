#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "qvcore_export.h"

// A business method's input: the one-element text `<Param a="..." b="..."/>` the caller built
// and the attributes read from it with an XML parser (entities resolved).
struct BusinessRequest {
    std::string text;
    std::map<std::string, std::string, std::less<>> attributes;

    // nullptr when the attribute is absent; names are matched exactly.
    const std::string *find(std::string_view name) const {
        const auto it = attributes.find(name);
        return it == attributes.end() ? nullptr : &it->second;
    }
};

// Reads `text` as a single Param element. False, with `reason` set when given, for a text
// that is not well-formed XML, whose root is not Param, that has child elements or that
// repeats an attribute.
QV_CORE_EXPORT bool readBusinessRequest(std::string_view text, BusinessRequest &request,
                                        std::string *reason = nullptr);
