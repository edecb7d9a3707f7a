/*
 * Builds a sorted table of the account-set rows and finds an entry in it by binary search.
 * Building walks a clone of the rows once, noting position, version, state and ownership, and
 * sorts only if the keys are out of order. The lookup depends on that order.
 */
#include "host/list/AccountSetIndex.h"

#include <algorithm>

namespace {

constexpr int kVerified = 1, kVoid = 5;

}  // namespace

TAccountSetIndex TAccountSetIndex::build(const Recordset &source, const QString &user) {
    TAccountSetIndex index;
    // The walk moves the clone's cursor and leaves the source's where it is.
    const RecordsetPtr rows = source.Clone(LockType::ReadOnly);
    const int key = rows->fieldIndexOrThrow("l_ztbh");
    const int state = rows->fieldIndexOrThrow("state");
    const int modifier = rows->fieldIndexOrThrow("VC_LLR");
    const int version = rows->fieldIndexOrThrow("l_version");
    const std::string me = user.trimmed().toLower().toStdString();
    index.m_entries.reserve(
        static_cast<std::size_t>(std::max<std::int64_t>(0, rows->RecordCount())));
    std::int64_t position = 0;
    for (rows->MoveFirst(); !rows->EOF_(); rows->MoveNext()) {
        Entry e;
        e.key = rows->value(key).toInt();
        // Counted from 1: the first row gets position 1, as AbsolutePosition expects.
        e.position = ++position;
        e.version = rows->value(version).toInt();
        const Variant s = rows->value(state);
        e.state = s.isNullOrEmpty() ? 0 : static_cast<int>(s.toInt());
        // Verified and void rows have no pending change, so `mine` stays false for them whoever
        // modified them last.
        if (e.state != kVerified && e.state != kVoid) {
            const Variant m = rows->value(modifier);
            e.mine = !m.isNullOrEmpty() &&
                     QString::fromStdString(m.toString()).trimmed().toLower().toStdString() == me;
        }
        index.m_entries.push_back(e);
    }
    // The list comes in key order unless its statement was changed: then no sort is needed.
    const auto byKey = [](const Entry &a, const Entry &b) { return a.key < b.key; };
    // A stable sort keeps rows with equal keys in list order.
    if (!std::is_sorted(index.m_entries.begin(), index.m_entries.end(), byKey))
        std::stable_sort(index.m_entries.begin(), index.m_entries.end(), byKey);
    return index;
}

const TAccountSetIndex::Entry *TAccountSetIndex::find(std::int64_t key) const {
    // Finds the first entry not below the key. With keys 10, 20, 30, looking for 20 returns its
    // entry; looking for 25 stops at 30, which differs, and gives nullptr.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const Entry &e, std::int64_t k) { return e.key < k; });
    return it != m_entries.end() && it->key == key ? &*it : nullptr;
}
