#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/LiveSet.h"
#include "platform/data/RecordsetFilter.h"
#include "platform/data/RecordsetSort.h"

class RecordsetStore;

// One clone's rows, order and position over the shared store.
//
// The view is a list of slots: without filter and sort the slots are the store's rows
// themselves; otherwise a list of row ids, ascending without a sort. Rows deleted through any
// clone stay in the slot list, flagged dead in the store, and a LiveSet (the store's own for
// the plain view, the view's for the others) turns slots into positions and back in
// O(log n). A view catches up with appends and with other clones' deletes lazily, on its next
// use.
class RecordsetView {
public:
    explicit RecordsetView(RecordsetStore &store) : m_store(&store) {}

    void setFilter(std::string_view criteria);
    const std::string &filterText() const { return m_filterText; }
    void setSort(std::string_view sort);
    const std::string &sortText() const { return m_sortText; }

    std::uint32_t count();
    std::uint32_t position();  // 1-based, 0 without a current row
    void setPosition(std::int64_t position);
    bool bof();
    bool eof();
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void deleteCurrent();

    // The current row's id, or -1.
    std::int64_t currentRow();
    bool moveToRow(std::int64_t row);
    std::uint32_t rowAtPosition(std::int64_t position);  // raises outside 1..count
    // Rows in the store's order are in this view's order (no filter, no sort).
    bool inStoredOrder() const { return plain(); }
    // The positions of those live `rows` the view holds, ascending; the first alone with
    // `firstOnly`.
    std::vector<std::int64_t> positionsOfRows(const std::vector<std::uint32_t> &rows,
                                              bool firstOnly);

private:
    enum class At : std::uint8_t { Bof, Row, Eof };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void sync();
    void rebuild();
    void selectRows(std::uint32_t first, std::uint32_t last);  // appends the rows that pass
    // After a rebuild: back on `row` (-1: none), or at EOF if it left the view.
    void returnToRow(std::int64_t row);
    void catchUpAppends();
    void catchUpDeletes();
    void rebuildLive();
    bool plain() const { return !m_filter && m_sortKeys.empty(); }
    std::uint32_t slotCount() const;
    std::uint32_t rowOf(std::uint32_t slot) const { return plain() ? slot : m_rows[slot]; }
    bool slotDead(std::uint32_t slot) const;
    std::uint32_t liveBefore(std::uint32_t slot) const;  // live slots before `slot`
    std::uint32_t liveSlot(std::uint32_t k) const;       // slot of the k-th live one, 0-based
    std::uint32_t liveCount() const;
    std::uint32_t slotOfRow(std::uint32_t row);
    void checkPosition(std::int64_t position) const;         // raises outside 1..liveCount()
    void place(std::uint32_t slot, std::uint32_t position);  // position 0: unknown
    void settle();  // a current slot that died moves on to the next live one
    std::uint32_t nextLiveSlot(std::uint32_t slot) const;      // kNone past the last
    std::uint32_t previousLiveSlot(std::uint32_t slot) const;  // kNone before the first
    static constexpr std::uint32_t kNearSlots = 16;

    RecordsetStore *m_store;  // Not owned; the Recordset holds it.
    std::string m_filterText;
    std::unique_ptr<RecordsetFilter> m_filter;
    std::string m_sortText;
    std::vector<SortKey> m_sortKeys;

    std::vector<std::uint32_t> m_rows;    // slot -> row; unused when plain()
    std::vector<std::uint32_t> m_slotOf;  // row -> slot for sorted views, built on demand
    LiveSet m_live;                       // over slots, once a slot dies (not plain())
    std::uint32_t m_dead = 0;             // dead slots (not plain())
    std::uint32_t m_syncedRows = 0;
    std::size_t m_syncedDeletes = 0;

    At m_at = At::Bof;
    std::uint32_t m_slot = 0;
    // The current row's position while known (0: work it out), so that walks and delete walks
    // do not count live slots at every step.
    std::uint32_t m_cachedPosition = 0;
    // Until the cursor is moved it goes to the first row as soon as there is one, so that a
    // recordset built row by row stands on its first row.
    bool m_startAtFirst = true;
};
