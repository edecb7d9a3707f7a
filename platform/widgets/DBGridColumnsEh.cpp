/*
 * Keeps three things in step: the order of the vector, the index stored in each column, and the
 * grid's selected index. A structural change alters the vector, renumbers from the first position
 * touched, and then tells the grid to lay out again. The selection follows the column rather than
 * the position.
 */
#include "platform/widgets/DBGridColumnsEh.h"

#include <algorithm>

#include "platform/widgets/DBGridEh.h"

TDBGridColumnsEh::~TDBGridColumnsEh() = default;

TColumnEh *TDBGridColumnsEh::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_columns[static_cast<std::size_t>(index)].get();
}

TColumnEh *TDBGridColumnsEh::Add() {
    return Insert(Count());
}

TColumnEh *TDBGridColumnsEh::Insert(int index) {
    index = std::clamp(index, 0, Count());
    // Taken before the insertion, while the selected index still fits the order: with column 2
    // current, inserting at 0 makes it 3.
    TColumnEh *current = m_grid->CurrentColumn();
    auto column = std::make_unique<TColumnEh>(m_grid);
    TColumnEh *result = column.get();
    m_columns.insert(m_columns.begin() + index, std::move(column));
    reindex(index);
    if (current)
        m_grid->m_selectedIndex = current->m_index;
    m_grid->columnsChanged(true);
    return result;
}

void TDBGridColumnsEh::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    // The grid lets go of the column (current column, pressed title) before it dies.
    m_grid->columnRemoved(m_columns[static_cast<std::size_t>(index)].get());
    m_columns.erase(m_columns.begin() + index);
    reindex(index);
    m_grid->columnsChanged(true);
}

void TDBGridColumnsEh::Remove(TColumnEh *column) {
    Delete(IndexOf(column));
}

void TDBGridColumnsEh::Clear() {
    // Deleting from the end leaves no later column to renumber.
    while (!m_columns.empty())
        Delete(Count() - 1);
}

int TDBGridColumnsEh::IndexOf(const TColumnEh *column) const {
    if (!column || column->Grid() != m_grid)
        return -1;
    // The stored index gives the answer without a search; comparing the slot confirms that the
    // column really sits there.
    const int index = column->m_index;
    return Items(index) == column ? index : -1;
}

void TDBGridColumnsEh::Move(int from, int to) {
    if (m_columns.empty())
        return;
    from = std::clamp(from, 0, Count() - 1);
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    TColumnEh *current = m_grid->CurrentColumn();
    auto first = m_columns.begin();
    // Rotating shifts the columns between the two places by one: moving 0 to 2 turns A B C into B
    // C A, and 2 to 0 gives C A B.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    // Columns below the lower of the two positions have not moved.
    reindex(std::min(from, to));
    if (current)
        m_grid->m_selectedIndex = current->m_index;  // the current column travels with it
    m_grid->columnsChanged(true);
}

void TDBGridColumnsEh::reindex(int from) {
    for (int i = std::max(from, 0); i < Count(); ++i)
        m_columns[static_cast<std::size_t>(i)]->m_index = i;
}

void TColumnDefValuesTitleEh::setTitleButton(bool on) {
    if (on == m_titleButton)
        return;
    m_titleButton = on;
    // The layout stays valid, so a repaint is enough.
    m_grid->columnsChanged(false);
}
