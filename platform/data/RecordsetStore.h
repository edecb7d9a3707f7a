#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/LiveSet.h"
#include "platform/data/Recordset.h"
#include "platform/data/Variant.h"

// The rows that a recordset and its clones share. Cells are stored per column, so a filter or
// a sort key reads one contiguous array. Row ids are indexes in the natural order and never
// change; a deleted row keeps its cells (other clones may still be positioned near it) and is
// flagged and logged, so that each clone can catch up with deletes made through the others.
class RecordsetStore {
public:
    explicit RecordsetStore(std::vector<RsField> fields);

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const RsField &field(int index) const { return m_fields[static_cast<std::size_t>(index)]; }
    int fieldIndex(std::string_view name) const;

    void appendRow(std::vector<Variant> values);
    void appendRow(Variant *values, std::size_t count);  // moves the values out
    void reserve(std::size_t rows);

    std::uint32_t rowCount() const { return m_rowCount; }
    std::uint32_t liveCount() const { return m_rowCount - m_deletedCount; }
    const std::vector<Variant> &column(int index) const {
        return m_columns[static_cast<std::size_t>(index)];
    }
    const Variant &cell(std::uint32_t row, int column) const {
        return m_columns[static_cast<std::size_t>(column)][row];
    }

    bool isDeleted(std::uint32_t row) const { return m_deleted[row] != 0; }
    const std::uint8_t *deletedFlags() const { return m_deleted.data(); }
    std::uint32_t deletedCount() const { return m_deletedCount; }
    void markDeleted(std::uint32_t row);
    const std::vector<std::uint32_t> &deleteLog() const { return m_deleteLog; }

    // Live rows in natural order, for clones without filter and sort: present once any row is
    // deleted, so positions stay O(log n) there without a structure per clone.
    bool tracksLive() const { return !m_live.empty(); }
    const LiveSet &live() const { return m_live; }

private:
    std::vector<RsField> m_fields;
    std::unordered_map<std::string, int> m_index;  // ASCII-folded name -> field
    std::vector<std::vector<Variant>> m_columns;
    std::vector<std::uint8_t> m_deleted;
    std::vector<std::uint32_t> m_deleteLog;
    LiveSet m_live;
    std::uint32_t m_rowCount = 0;
    std::uint32_t m_deletedCount = 0;
};
