/*
 * Keeps an ordered list of UTF-8 strings and two caches derived from it: a hash index for lookups
 * that ignore case, and QString copies for painting. Each change to the list ends in changed(),
 * which marks both caches stale; IndexOf and QStrings then rebuild the one they need. Both are
 * const yet write to the object, so threads sharing a list need a lock even for reading.
 */
#include "platform/widgets/StringsEh.h"

#include <algorithm>

#include "platform/data/AsciiFold.h"
#include "platform/data/DelimitedText.h"

namespace {

// Into a caller's buffer, which keeps its capacity: asciiFolded would allocate per lookup.
void foldInto(std::string &out, std::string_view text) {
    out.assign(text);
    for (char &c : out)
        c = asciiLower(c);
}

bool isBlank(char c) {
    // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as
    // negative, hence as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

// Drops only the flags, so filling a list with many Add calls costs no rebuild until the next
// lookup.
void TStringsEh::changed() {
    m_indexValid = false;
    m_qstringsValid = false;
}

void TStringsEh::Add(std::string item) {
    m_items.push_back(std::move(item));
    changed();
}

void TStringsEh::Insert(int index, std::string item) {
    index = std::clamp(index, 0, Count());
    m_items.insert(m_items.begin() + index, std::move(item));
    changed();
}

void TStringsEh::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
    changed();
}

void TStringsEh::Clear() {
    m_items.clear();
    changed();
}

void TStringsEh::setItems(std::vector<std::string> items) {
    m_items = std::move(items);
    changed();
}

void TStringsEh::setString(int index, std::string item) {
    if (index < 0 || index >= Count())
        return;
    m_items[index] = std::move(item);
    changed();
}

void TStringsEh::setCommaText(std::string_view text) {
    setItems(splitDelimitedText(text, ','));
}

std::string TStringsEh::CommaText() const {
    std::string text;
    for (std::size_t k = 0; k < m_items.size(); ++k) {
        if (k)
            text += ',';
        const std::string &item = m_items[k];
        // An item `a b` is written as `"a b"`, and `x"y` as `"x""y"`; an empty item becomes `""`.
        const bool quote = item.empty() || std::any_of(item.begin(), item.end(), [](char c) {
                               return isBlank(c) || c == ',' || c == '"';
                           });
        if (!quote) {
            text += item;
            continue;
        }
        text += '"';
        for (char c : item) {
            if (c == '"')
                text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

void TStringsEh::buildIndex() const {
    m_index.clear();
    std::string folded;
    for (int k = 0; k < Count(); ++k) {
        foldInto(folded, m_items[k]);
        m_index.emplace(folded, k);  // keeps the first of equal items
    }
    m_indexValid = true;
}

int TStringsEh::IndexOf(std::string_view text) const {
    if (m_items.empty())
        return -1;
    if (!m_indexValid)
        buildIndex();
    // The probe must be folded exactly as buildIndex folds its keys: for the items "Ab" and "AB"
    // the index holds one key at position 0, so "aB" gives 0.
    foldInto(m_probe, text);  // the buffer keeps its capacity between calls
    const auto it = m_index.find(m_probe);
    return it == m_index.end() ? -1 : it->second;
}

// The reference points into the cache, so it must not be held across a change of the list. A bad
// index, negative ones included, makes at() throw std::out_of_range.
const QString &TStringsEh::QStrings(int index) const {
    if (!m_qstringsValid) {
        m_qstrings.clear();
        m_qstrings.reserve(m_items.size());
        for (const std::string &item : m_items)
            m_qstrings.push_back(QString::fromStdString(item));
        m_qstringsValid = true;
    }
    return m_qstrings.at(index);
}
