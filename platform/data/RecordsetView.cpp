/*
 * Moves a cursor over the rows of a shared store, seen through an optional filter and sort. A slot
 * is an index in the view's order: the row id itself in a plain view, otherwise an index into
 * m_rows. A position is 1-based and counts live slots only. Because clones can change the store,
 * public operations start with sync, which takes in new rows, then logged deletes, then settles
 * the cursor; the const helpers rely on that. m_cachedPosition is 0 while the position is unknown.
 */
#include "platform/data/RecordsetView.h"

#include <algorithm>

#include "platform/data/Exceptions.h"
#include "platform/data/RecordsetStore.h"
#include "platform/data/ShownText.h"

std::uint32_t RecordsetView::slotCount() const {
    return plain() ? m_syncedRows : static_cast<std::uint32_t>(m_rows.size());
}

// Reads the store's flag directly, so a row deleted through another clone is dead here before
// m_dead and m_live know of it.
bool RecordsetView::slotDead(std::uint32_t slot) const {
    return m_store->isDeleted(rowOf(slot));
}

// In a plain view this covers the whole store, even rows not synced yet, so it fits slotCount only
// after sync.
std::uint32_t RecordsetView::liveCount() const {
    return plain() ? m_store->liveCount() : slotCount() - m_dead;
}

// An empty live set means that no slot is dead, so the slot number itself is the count. With only
// slot 3 dead, liveBefore(5) is 4.
std::uint32_t RecordsetView::liveBefore(std::uint32_t slot) const {
    if (plain())
        return m_store->tracksLive() ? m_store->live().countBefore(slot) : slot;
    return m_live.empty() ? slot : m_live.countBefore(slot);
}

// Gives the slot that has k live slots before it; k is 0-based and must be below liveCount.
std::uint32_t RecordsetView::liveSlot(std::uint32_t k) const {
    if (plain())
        return m_store->tracksLive() ? static_cast<std::uint32_t>(m_store->live().findKth(k)) : k;
    return m_live.empty() ? k : static_cast<std::uint32_t>(m_live.findKth(k));
}

// Recounts from the store's flags and leaves m_rows alone, so dead rows keep their slots and
// m_slot stays valid.
void RecordsetView::rebuildLive() {
    m_live.clear();
    m_dead = 0;
    if (plain())
        return;
    for (const std::uint32_t row : m_rows)
        m_dead += m_store->isDeleted(row) ? 1 : 0;
    if (m_dead == 0)
        return;
    std::vector<std::uint8_t> dead(m_rows.size());
    for (std::size_t s = 0; s < m_rows.size(); ++s)
        dead[s] = m_store->isDeleted(m_rows[s]) ? 1 : 0;
    m_live.build(m_rows.size(), dead.data());
}

// Deleted rows get no slot here, hence m_dead starts at 0 and the log counts as read. Slots may
// change their meaning, so the caller has to put the cursor back.
void RecordsetView::rebuild() {
    m_rows.clear();
    m_slotOf.clear();
    const std::uint32_t n = m_store->rowCount();
    if (!plain()) {
        if (!m_filter)
            m_rows.reserve(m_store->liveCount());
        selectRows(0, n);
        sortRows(*m_store, m_sortKeys, m_rows);
    }
    m_syncedRows = n;
    m_syncedDeletes = m_store->deleteLog().size();
    m_live.clear();
    m_dead = 0;
    m_cachedPosition = 0;
}

void RecordsetView::selectRows(std::uint32_t first, std::uint32_t last) {
    if (m_filter) {
        m_filter->select(*m_store, first, last, m_rows);
        return;
    }
    for (std::uint32_t r = first; r < last; ++r)
        if (!m_store->isDeleted(r))
            m_rows.push_back(r);
}

// Success changes m_slot but not m_at, so a row id may be passed only if the cursor was on a row.
// A row without a slot sends the cursor to Eof.
void RecordsetView::returnToRow(std::int64_t row) {
    if (row < 0)
        return;
    const std::uint32_t slot = slotOfRow(static_cast<std::uint32_t>(row));
    if (slot != kNone)
        m_slot = slot;
    else
        m_at = At::Eof;
}

void RecordsetView::catchUpAppends() {
    const std::uint32_t old = m_syncedRows;
    const std::uint32_t n = m_store->rowCount();
    if (plain()) {
        m_syncedRows = n;
        return;
    }
    if (!m_sortKeys.empty()) {
        // New rows take their place in the order: sort again and keep the current row.
        const std::int64_t current = m_at == At::Row ? rowOf(m_slot) : -1;
        rebuild();
        returnToRow(current);
        return;
    }
    // Without a sort, new rows go behind the existing slots, so the cursor and its cached position
    // stay valid.
    const std::size_t before = m_rows.size();
    selectRows(old, n);
    // Once in use, m_live has to grow along with m_rows, or its counts would miss the new slots.
    if (!m_live.empty())
        for (std::size_t s = before; s < m_rows.size(); ++s)
            m_live.append(true);
    m_syncedRows = n;
}

std::uint32_t RecordsetView::slotOfRow(std::uint32_t row) {
    if (plain())
        return row < m_syncedRows ? row : kNone;
    // The binary search needs m_rows in ascending row id; appends keep that, since new ids are
    // larger.
    if (m_sortKeys.empty()) {
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row);
        return it != m_rows.end() && *it == row ? static_cast<std::uint32_t>(it - m_rows.begin())
                                                : kNone;
    }
    // The inverse table is made at the first lookup after a rebuild and reused until the next.
    // Rows outside the view keep kNone.
    if (m_slotOf.size() != m_syncedRows) {
        m_slotOf.assign(m_syncedRows, kNone);
        for (std::size_t s = 0; s < m_rows.size(); ++s)
            m_slotOf[m_rows[s]] = static_cast<std::uint32_t>(s);
    }
    return row < m_slotOf.size() ? m_slotOf[row] : kNone;
}

void RecordsetView::catchUpDeletes() {
    const auto &log = m_store->deleteLog();
    const std::size_t pending = log.size() - m_syncedDeletes;
    // A plain view reads the store's own live set, which markDeleted has already updated, so only
    // the log mark moves.
    if (plain() || pending == 0) {
        m_syncedDeletes = log.size();
        return;
    }
    // Many deletes at once (a delete walk through another clone): one recount is cheaper.
    if (pending > m_rows.size() / 16 + 16) {
        // With 1600 slots the limit is 116, so 117 pending deletes lead here.
        rebuildLive();
        m_syncedDeletes = log.size();
        return;
    }
    for (std::size_t i = m_syncedDeletes; i < log.size(); ++i) {
        // The log names a row only once, so no slot is counted twice in m_dead.
        const std::uint32_t slot = slotOfRow(log[i]);
        if (slot == kNone)
            continue;
        if (m_live.empty())
            m_live.build(m_rows.size());
        m_live.kill(slot);
        ++m_dead;
    }
    m_syncedDeletes = log.size();
}

std::uint32_t RecordsetView::nextLiveSlot(std::uint32_t slot) const {
    // Neighbours first: in walks and delete walks the next live slot is almost always near,
    // and a look at the flags is cheaper than two walks down the tree.
    const std::uint32_t n = slotCount();
    const std::uint32_t near = std::min(n, slot + 1 + kNearSlots);
    for (std::uint32_t s = slot + 1; s < near; ++s)
        if (!slotDead(s))
            return s;
    if (near == n)
        return kNone;
    // The count of live slots before near is also the 0-based number of the first live slot from
    // near on: 40 before it means number 40.
    const std::uint32_t k = liveBefore(near);
    return k < liveCount() ? liveSlot(k) : kNone;
}

std::uint32_t RecordsetView::previousLiveSlot(std::uint32_t slot) const {
    const std::uint32_t far = slot > kNearSlots ? slot - kNearSlots : 0;
    for (std::uint32_t s = slot; s > far; --s)
        if (!slotDead(s - 1))
            return s - 1;
    if (far == 0)
        return kNone;
    // Slots from slot - 1 down to far are dead; the closest live one before far has number k - 1.
    const std::uint32_t k = liveBefore(far);
    return k > 0 ? liveSlot(k - 1) : kNone;
}

// A cursor on a deleted row slides forward, never back, and ends at Eof when no live slot follows.
void RecordsetView::settle() {
    if (m_at != At::Row)
        return;
    if (m_slot >= slotCount()) {
        m_at = At::Eof;
        return;
    }
    if (!slotDead(m_slot))
        return;
    const std::uint32_t next = nextLiveSlot(m_slot);
    if (next != kNone)
        m_slot = next;
    else
        m_at = At::Eof;
}

void RecordsetView::sync() {
    // Appends come first so that logged deletes can find the slots of recently added rows. If this
    // step rebuilds, it uses up the log too and the next step is skipped.
    if (m_syncedRows != m_store->rowCount())
        catchUpAppends();
    if (m_syncedDeletes != m_store->deleteLog().size()) {
        m_cachedPosition = 0;  // rows before ours may be gone
        catchUpDeletes();
    }
    settle();
    // While the flag is set, a view that was empty lands on its first live row as soon as one
    // exists.
    if (m_startAtFirst && m_at != At::Row && liveCount() > 0)
        place(liveSlot(0), 1);
}

void RecordsetView::place(std::uint32_t slot, std::uint32_t position) {
    m_at = At::Row;
    m_slot = slot;
    m_cachedPosition = position;
}

void RecordsetView::setFilter(std::string_view criteria) {
    sync();
    auto filter = RecordsetFilter::compile(criteria, *m_store);  // raises before any change
    m_filter = std::move(filter);
    m_filterText = std::string(criteria);
    rebuild();
    // Leaving Row keeps settle away from the old slot, and sync then picks the first match. With
    // no match the cursor waits at Bof.
    m_at = At::Bof;
    m_startAtFirst = true;
    sync();
}

void RecordsetView::setSort(std::string_view sort) {
    sync();
    // The same sort again gives the same order: a list that re-applies its sort to rows sorted
    // on a worker costs nothing.
    if (sort == m_sortText && !m_sortKeys.empty())
        return;
    auto keys = parseSortText(sort, *m_store);  // raises before any change
    const std::int64_t current = currentRow();  // read while the old order still holds
    m_sortKeys = std::move(keys);
    m_sortText = std::string(sort);
    // Slots change here, so the cursor is carried over by row id; without a current row, m_at
    // stays as it was.
    rebuild();
    returnToRow(current);
    sync();
}

// Rows that are deleted or outside the view are dropped. Positions come back ascending, not in the
// order of the input, and a repeated row gives a repeated position.
std::vector<std::int64_t> RecordsetView::positionsOfRows(const std::vector<std::uint32_t> &rows,
                                                         bool firstOnly) {
    sync();
    std::vector<std::uint32_t> slots;
    for (const std::uint32_t row : rows) {
        const std::uint32_t slot = slotOfRow(row);
        if (slot != kNone && !slotDead(slot))
            slots.push_back(slot);
    }
    std::vector<std::int64_t> positions;
    if (firstOnly) {
        // liveBefore never falls as slots rise, so the smallest slot has the smallest position and
        // no sort is needed.
        if (!slots.empty())
            positions.push_back(static_cast<std::int64_t>(
                                    liveBefore(*std::min_element(slots.begin(), slots.end()))) +
                                1);
        return positions;
    }
    std::sort(slots.begin(), slots.end());
    positions.reserve(slots.size());
    for (const std::uint32_t slot : slots)
        positions.push_back(static_cast<std::int64_t>(liveBefore(slot)) + 1);
    return positions;
}

std::uint32_t RecordsetView::count() {
    sync();
    return liveCount();
}

std::uint32_t RecordsetView::position() {
    sync();
    if (m_at != At::Row)
        return 0;
    // Counted on demand and kept, as the tree lookup is needed only when someone asks.
    if (m_cachedPosition == 0)
        m_cachedPosition = liveBefore(m_slot) + 1;
    return m_cachedPosition;
}

// An empty view rejects every position. The count is current only if the caller has synced.
void RecordsetView::checkPosition(std::int64_t position) const {
    const std::uint32_t n = liveCount();
    if (position < 1 || position > static_cast<std::int64_t>(n))
        throw EDatabaseError(
            formatText(shown::translate("Recordset", "记录位置 %1 超出范围（1..%2）"),
                       {std::to_string(position), std::to_string(n)}));
}

std::uint32_t RecordsetView::rowAtPosition(std::int64_t position) {
    sync();
    checkPosition(position);
    return rowOf(liveSlot(static_cast<std::uint32_t>(position - 1)));
}

void RecordsetView::setPosition(std::int64_t position) {
    sync();
    checkPosition(position);
    // Cleared after the check, so a rejected position leaves the flag as it was.
    m_startAtFirst = false;
    const auto target = static_cast<std::uint32_t>(position);
    // A near target is reached by stepping over the flags, the common case of walks that
    // address rows by position.
    if (m_at == At::Row && m_cachedPosition != 0 &&
        (target > m_cachedPosition ? target - m_cachedPosition : m_cachedPosition - target) <=
            kNearSlots) {
        // From cached position 10 to target 13 this takes three steps forward. The range check
        // ensures a live slot for each step, so kNone cannot come back.
        std::uint32_t slot = m_slot;
        for (std::uint32_t p = m_cachedPosition; p < target; ++p)
            slot = nextLiveSlot(slot);
        for (std::uint32_t p = m_cachedPosition; p > target; --p)
            slot = previousLiveSlot(slot);
        place(slot, target);
        return;
    }
    place(liveSlot(target - 1), target);
}

// An empty view reports both bof and eof, wherever m_at stands.
bool RecordsetView::bof() {
    sync();
    return liveCount() == 0 || m_at == At::Bof;
}

bool RecordsetView::eof() {
    sync();
    return liveCount() == 0 || m_at == At::Eof;
}

void RecordsetView::moveFirst() {
    sync();
    m_startAtFirst = false;
    if (liveCount() == 0) {
        m_at = At::Eof;
        return;
    }
    place(liveSlot(0), 1);
}

void RecordsetView::moveLast() {
    sync();
    m_startAtFirst = false;
    const std::uint32_t n = liveCount();
    if (n == 0) {
        m_at = At::Eof;
        return;
    }
    place(liveSlot(n - 1), n);
}

// Moving beyond either end stays there: ADO raises, but a stand-in that loops "until EOF"
// gains nothing from an error.
void RecordsetView::moveNext() {
    sync();
    m_startAtFirst = false;
    switch (m_at) {
        case At::Bof:
            if (liveCount() > 0) {
                place(liveSlot(0), 1);
            } else {
                m_at = At::Eof;
            }
            return;
        case At::Row: {
            // A known position moves along with the step, while 0 has to stay 0: adding 1 would
            // make an unknown position look known.
            const std::uint32_t next = nextLiveSlot(m_slot);
            if (next != kNone)
                place(next, m_cachedPosition ? m_cachedPosition + 1 : 0);
            else
                m_at = At::Eof;
            return;
        }
        case At::Eof:
            return;
    }
}

void RecordsetView::movePrevious() {
    sync();
    m_startAtFirst = false;
    switch (m_at) {
        case At::Eof:
            // Stepping back from Eof lands on the last live row, whose position equals the live
            // count.
            if (liveCount() > 0) {
                place(liveSlot(liveCount() - 1), liveCount());
            } else {
                m_at = At::Bof;
            }
            return;
        case At::Row: {
            const std::uint32_t previous = previousLiveSlot(m_slot);
            if (previous != kNone)
                place(previous, m_cachedPosition ? m_cachedPosition - 1 : 0);
            else
                m_at = At::Bof;
            return;
        }
        case At::Bof:
            return;
    }
}

void RecordsetView::deleteCurrent() {
    sync();
    if (m_at != At::Row)
        throw EDatabaseError(shown::translate("Recordset", "当前没有记录，无法删除"));
    // Left set, the flag would make the next sync jump to the first row after the last one is
    // deleted.
    m_startAtFirst = false;
    m_store->markDeleted(rowOf(m_slot));
    // Taking in this delete now keeps the next sync from clearing m_cachedPosition, which still
    // holds: after deleting position 5, the old 6 becomes 5.
    catchUpDeletes();
    settle();
}

std::int64_t RecordsetView::currentRow() {
    sync();
    return m_at == At::Row ? static_cast<std::int64_t>(rowOf(m_slot)) : -1;
}

bool RecordsetView::moveToRow(std::int64_t row) {
    sync();
    // The range is tested first because isDeleted indexes the flags unchecked.
    if (row < 0 || row >= static_cast<std::int64_t>(m_syncedRows) ||
        m_store->isDeleted(static_cast<std::uint32_t>(row)))
        return false;
    const std::uint32_t slot = slotOfRow(static_cast<std::uint32_t>(row));
    if (slot == kNone)
        return false;
    m_startAtFirst = false;
    // The position stays unknown until position() needs it.
    place(slot, 0);
    return true;
}
