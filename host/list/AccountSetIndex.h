#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/data/Recordset.h"

// What the loaded list says about each account set, by key: where its row is, the version a
// write names, its state and whether its pending change is the acting user's own. Built on the
// worker together with the rows it describes, so that a command looks a key up instead of
// walking a million rows on the user-interface thread.
class TAccountSetIndex {
public:
    struct Entry {
        std::int64_t key = 0;
        std::int64_t position = 0;  // the row's AbsolutePosition in a fresh clone
        std::int64_t version = 0;
        int state = 0;
        bool mine = false;  // a pending change made by `user`
    };

    TAccountSetIndex() = default;
    // The rows' entries; `user` compared as the database compares users (trimmed, lower-case).
    // Raises EDatabaseError when a column of the account-set list is missing.
    static TAccountSetIndex build(const Recordset &rows, const QString &user);

    // nullptr when the list holds no such key.
    const Entry *find(std::int64_t key) const;
    std::size_t size() const { return m_entries.size(); }
    // An entry's place, 0..size()-1: for marking entries in a vector of that size.
    std::size_t slot(const Entry *entry) const {
        return static_cast<std::size_t>(entry - m_entries.data());
    }

private:
    std::vector<Entry> m_entries;  // by key
};
