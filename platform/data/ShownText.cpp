/*
 * Translates message texts through one process-wide function pointer and fills their numbered
 * markers with values.
 */
#include "platform/data/ShownText.h"

#include <atomic>

namespace {

std::atomic<TTextTranslator> g_translator{nullptr};

}  // namespace

void setTextTranslator(TTextTranslator translator) {
    g_translator.store(translator);
}

std::string shown::translate(const char *context, const char *source) {
    // Loaded once, so that the test and the call use the same pointer even if another thread
    // replaces it between them.
    const TTextTranslator translator = g_translator.load();
    return translator ? translator(context, source) : std::string(source);
}

std::string formatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            // "%1" gives index 0. With one argument, "%2" fails the check below and its two
            // characters are copied as they stand.
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < args.size()) {
                out.append(*(args.begin() + index));
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}
