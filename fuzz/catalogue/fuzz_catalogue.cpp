// The catalogue reader on arbitrary texts: it accepts a catalogue or raises Exception, and what
// it accepts keeps its promises to the service: every placeholder of every statement is a
// declared parameter, names are unique, a write method alone may take unchanged="ok".
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "host/service/ServiceCatalogue.h"
#include "platform/data/Exceptions.h"

namespace {

void checkStatement(const CatalogueMethod &m, const CatalogueStatement &st) {
    if (st.placeholders != sqlPlaceholders(st.sql))
        __builtin_trap();
    std::set<std::string> seen;
    for (const std::string &p : st.placeholders) {
        if (!m.param(p) || !seen.insert(p).second)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char *>(data), size);
    sqlPlaceholders(xml);
    ServiceCatalogue catalogue;
    try {
        catalogue = ServiceCatalogue::parse(xml);
    } catch (const Exception &e) {
        if (std::string(e.what()).rfind("业务方法目录无效", 0) != 0)
            __builtin_trap();
        return 0;
    }
    for (const std::string &name : catalogue.methodNames()) {
        const CatalogueMethod *m = catalogue.find(name);
        if (!m || m->name != name || name.empty())
            __builtin_trap();
        if (m->unchangedIsConflict && !m->write)
            __builtin_trap();
        checkStatement(*m, m->statement);
        for (const auto &[driver, st] : m->driverStatements) {
            checkStatement(*m, st);
            if (&m->statementFor(driver) != &st)
                __builtin_trap();
        }
        std::set<std::string> params;
        for (const CatalogueParam &p : m->params) {
            if (!params.insert(p.name).second || m->param(p.name) != &p)
                __builtin_trap();
        }
    }
    return 0;
}
