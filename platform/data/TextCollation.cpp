#include "platform/data/TextCollation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstring>
#include <vector>

namespace {

// One collator per thread: opening one costs far more than a sort key, and a collator is not
// to be shared between threads that use it at once.
class ThreadCollator {
public:
    ThreadCollator() {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open("zh", &status);
        if (U_FAILURE(status) && m_collator) {
            ucol_close(m_collator);
            m_collator = nullptr;
        }
    }
    ~ThreadCollator() {
        if (m_collator)
            ucol_close(m_collator);
    }
    ThreadCollator(const ThreadCollator &) = delete;
    ThreadCollator &operator=(const ThreadCollator &) = delete;

    const UCollator *collator() const { return m_collator; }
    // The text as UTF-16 in a buffer kept for the thread's next text.
    const UChar *utf16(std::string_view utf8, int32_t &length) {
        if (m_buffer.size() < utf8.size() + 1)
            m_buffer.resize(utf8.size() + 1);  // UTF-16 never needs more units than UTF-8 bytes
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(m_buffer.data(), static_cast<int32_t>(m_buffer.size()), &length,
                             utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                             &status);
        if (U_FAILURE(status))
            length = 0;
        return m_buffer.data();
    }

private:
    UCollator *m_collator = nullptr;
    std::vector<UChar> m_buffer;
};

ThreadCollator &threadCollator() {
    thread_local ThreadCollator collator;
    return collator;
}

int compareBytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

void AppendCollationKey(std::string_view utf8, std::string &out) {
    ThreadCollator &thread = threadCollator();
    if (!thread.collator()) {
        out.append(utf8);
        return;
    }
    int32_t length = 0;
    const UChar *text = thread.utf16(utf8, length);
    const std::size_t start = out.size();
    // Most keys fit a guess of twice the text; a longer one is asked for again at its size.
    out.resize(start + utf8.size() * 2 + 16);
    int32_t needed = ucol_getSortKey(thread.collator(), text, length,
                                     reinterpret_cast<uint8_t *>(out.data() + start),
                                     static_cast<int32_t>(out.size() - start));
    if (needed > static_cast<int32_t>(out.size() - start)) {
        out.resize(start + static_cast<std::size_t>(needed));
        needed = ucol_getSortKey(thread.collator(), text, length,
                                 reinterpret_cast<uint8_t *>(out.data() + start), needed);
    }
    // The key ends in a 0 byte that no key holds elsewhere: dropped, a shorter key still sorts
    // first on a shared prefix.
    out.resize(start + static_cast<std::size_t>(needed > 0 ? needed - 1 : 0));
}

int CompareCollated(std::string_view a, std::string_view b) {
    ThreadCollator &thread = threadCollator();
    if (!thread.collator())
        return compareBytes(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(thread.collator(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status))
        return compareBytes(a, b);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}
