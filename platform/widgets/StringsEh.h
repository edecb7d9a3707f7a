#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A string list as columns use it for key lists and pick lists: UTF-8 items in order, filled
// item by item or from comma text. IndexOf is case-insensitive for Latin letters and hashed, so
// a painted cell finds its key in constant time; the items' QStrings are kept for painting.
class TStringsEh {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    const std::string &operator[](int index) const { return m_items.at(index); }
    const std::string &Strings(int index) const { return m_items.at(index); }
    const std::vector<std::string> &Items() const { return m_items; }

    void Add(std::string item);
    void Insert(int index, std::string item);  // index clamped to 0..Count
    void Delete(int index);                    // out of range: nothing
    void Clear();
    void setItems(std::vector<std::string> items);
    void setString(int index, std::string item);  // out of range: nothing

    // The original class library's comma text: items separated by "," or by blanks and control
    // characters; an item in double quotes may hold both (a doubled quote stands for one).
    void setCommaText(std::string_view text);
    std::string CommaText() const;

    // First item equal to `text` ignoring the case of Latin letters; -1 when there is none.
    int IndexOf(std::string_view text) const;
    // The item as a QString (shared, no conversion after the first use).
    const QString &QStrings(int index) const;

private:
    void changed();
    void buildIndex() const;

    std::vector<std::string> m_items;
    mutable bool m_indexValid = false;
    mutable std::unordered_map<std::string, int> m_index;  // folded text -> first position
    mutable bool m_qstringsValid = false;
    mutable std::vector<QString> m_qstrings;
    mutable std::string m_probe;  // reused folding buffer
};
