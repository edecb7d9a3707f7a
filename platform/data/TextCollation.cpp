#include "platform/data/TextCollation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstring>
#include <vector>

namespace {

// One collator for the process, opened at the first sort: its comparisons and sort keys are
// const operations, which ICU allows on many threads at once. A thread-local one would hold a
// plug-in's library in memory after it is unloaded, for as long as the thread lives.
const UCollator *sharedCollator() {
    struct Holder {
        UCollator *collator = nullptr;
        Holder() {
            UErrorCode status = U_ZERO_ERROR;
            collator = ucol_open("zh", &status);
            if (U_FAILURE(status) && collator) {
                ucol_close(collator);
                collator = nullptr;
            }
        }
        ~Holder() {
            if (collator)
                ucol_close(collator);
        }
        Holder(const Holder &) = delete;
        Holder &operator=(const Holder &) = delete;
    };
    static const Holder holder;
    return holder.collator;
}

// A text as UTF-16: most fit the buffer on the stack, longer ones get the heap.
class Utf16 {
public:
    explicit Utf16(std::string_view utf8) {
        UChar *target = m_small;
        int32_t capacity = kSmall;
        if (utf8.size() + 1 > kSmall) {  // UTF-16 never needs more units than UTF-8 has bytes
            m_large.resize(utf8.size() + 1);
            target = m_large.data();
            capacity = static_cast<int32_t>(m_large.size());
        }
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(target, capacity, &m_length, utf8.data(),
                             static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status))
            m_length = 0;
        m_text = target;
    }
    const UChar *text() const { return m_text; }
    int32_t length() const { return m_length; }

private:
    static constexpr std::size_t kSmall = 256;
    UChar m_small[kSmall];
    std::vector<UChar> m_large;
    const UChar *m_text = nullptr;
    int32_t m_length = 0;
};

int compareBytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

void AppendCollationKey(std::string_view utf8, std::string &out) {
    const UCollator *collator = sharedCollator();
    if (!collator) {
        out.append(utf8);
        return;
    }
    const Utf16 text(utf8);
    const std::size_t start = out.size();
    // Most keys fit a guess of twice the text; a longer one is asked for again at its size.
    out.resize(start + utf8.size() * 2 + 16);
    int32_t needed = ucol_getSortKey(collator, text.text(), text.length(),
                                     reinterpret_cast<uint8_t *>(out.data() + start),
                                     static_cast<int32_t>(out.size() - start));
    if (needed > static_cast<int32_t>(out.size() - start)) {
        out.resize(start + static_cast<std::size_t>(needed));
        needed = ucol_getSortKey(collator, text.text(), text.length(),
                                 reinterpret_cast<uint8_t *>(out.data() + start), needed);
    }
    // The key ends in a 0 byte that no key holds elsewhere: dropped, a shorter key still sorts
    // first on a shared prefix.
    out.resize(start + static_cast<std::size_t>(needed > 0 ? needed - 1 : 0));
}

int CompareCollated(std::string_view a, std::string_view b) {
    const UCollator *collator = sharedCollator();
    if (!collator)
        return compareBytes(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status))
        return compareBytes(a, b);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}
