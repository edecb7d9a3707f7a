/*
 * Keeps rows as parallel columns and marks deletions without removing cells. An append adds one
 * cell to each column and one flag to m_deleted, so a row id indexes both alike. A deletion sets
 * the flag, logs the row id and updates m_live, which comes into use with the first deletion and
 * must receive appended rows from then on.
 */
#include "platform/data/RecordsetStore.h"

#include <limits>

#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/data/ShownText.h"

RecordsetStore::RecordsetStore(std::vector<RsField> fields)
    : m_fields(std::move(fields)), m_columns(m_fields.size()) {
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_index.emplace(asciiFolded(m_fields[i].name), static_cast<int>(i));  // first one wins
}

int RecordsetStore::fieldIndex(std::string_view name) const {
    const auto it = m_index.find(asciiFolded(name));
    return it == m_index.end() ? -1 : it->second;
}

void RecordsetStore::reserve(std::size_t rows) {
    for (auto &column : m_columns)
        column.reserve(rows);
    m_deleted.reserve(rows);
}

void RecordsetStore::appendRow(std::vector<Variant> values) {
    appendRow(values.data(), values.size());
}

// Both checks run before the first push, so a rejected row leaves the columns equally long.
void RecordsetStore::appendRow(Variant *values, std::size_t count) {
    if (count > m_fields.size())
        throw EDatabaseError(
            formatText(shown::translate("Recordset", "记录有 %1 个值，但记录集只有 %2 个字段"),
                       {std::to_string(count), std::to_string(m_fields.size())}));
    if (m_rowCount == std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError(shown::translate("Recordset", "记录集的记录数超出上限"));
    for (std::size_t i = 0; i < count; ++i)
        m_columns[i].push_back(std::move(values[i]));
    for (std::size_t i = count; i < m_columns.size(); ++i)
        m_columns[i].push_back(Variant::null());
    m_deleted.push_back(0);
    if (tracksLive())
        m_live.append(true);
    ++m_rowCount;
}

void RecordsetStore::markDeleted(std::uint32_t row) {
    // A repeated delete must not be logged or counted twice.
    if (m_deleted[row])
        return;
    // Built while this row's flag is still 0, so the kill below is what takes it out.
    if (!tracksLive())
        m_live.build(m_rowCount, m_deleted.data());
    m_deleted[row] = 1;
    m_live.kill(row);
    m_deleteLog.push_back(row);
    ++m_deletedCount;
}
