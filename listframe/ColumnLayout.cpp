/*
 * Saves and restores a list's column order, widths, visibility and sort in one settings section
 * per layout key. Setting the key restores at once, so the grid's columns must already exist by
 * then. The sort needs an open dataset, so it waits in m_savedSort until applySavedSort can use
 * it, and saving writes that waiting value back rather than losing it. With no key or no settings
 * file name, both directions do nothing.
 */
#include <QString>
#include <algorithm>
#include <charconv>

#include "hostapi/qvIniFile.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/GridSorting.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/AsciiFold.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// The prefix keeps column entries apart from the sort entry in the same section.
constexpr std::string_view kColumnPrefix = "col.";
constexpr const char *kSortKey = "SortBy";
constexpr int kMinStoredWidth = 8, kMaxStoredWidth = 2000;

std::string sectionOf(const std::string &key) {
    return "ListLayout." + key;
}

// "index,width,visible" as stored; nullopt for anything else (a hand-edited or foreign file).
struct StoredColumn {
    int index = 0;
    int width = 0;
    bool visible = true;
};

// Parsing is strict: std::from_chars accepts no leading blanks or plus sign, and a number too
// large for int is an error. "3,5000,1" gives index 3, width 2000 and visible, while "3, 120,1" is
// rejected for its blank. An odd width is clamped, but a negative index or a flag other than 0 or
// 1 rejects the entry.
std::optional<StoredColumn> parseColumn(std::string_view text) {
    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const auto result = std::from_chars(text.data(), text.data() + text.size(), values[i]);
        if (result.ec != std::errc())
            return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(result.ptr - text.data()));
        if (i < 2) {
            if (text.empty() || text.front() != ',')
                return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty() || values[0] < 0 || (values[2] != 0 && values[2] != 1))
        return std::nullopt;
    return StoredColumn{values[0], std::clamp(values[1], kMinStoredWidth, kMaxStoredWidth),
                        values[2] == 1};
}

}  // namespace

void TBaseListFrame::setLayoutKey(std::string key) {
    m_layoutKey = std::move(key);
    if (!m_layoutKey.empty())
        RestoreLayout();
}

void TBaseListFrame::RestoreLayout() {
    if (m_layoutKey.empty() || IniFilename().empty())
        return;
    const TqvIniFile ini(IniFilename());
    const std::string section = sectionOf(m_layoutKey);
    std::vector<std::pair<StoredColumn, TColumnEh *>> stored;
    for (const std::string &key : ini.ReadSection(section)) {
        if (!key.starts_with(kColumnPrefix))
            continue;
        TColumnEh *column = FindColumn(std::string_view(key).substr(kColumnPrefix.size()), false);
        const std::optional<StoredColumn> value = parseColumn(ini.ReadString(section, key, ""));
        // Entries for unknown columns are skipped, and the selection column can be neither moved
        // nor hidden from the file.
        if (!column || !value || column->FieldName() == kSelectField)
            continue;
        column->setWidth(value->width);
        column->setVisible(value->visible);
        stored.emplace_back(*value, column);
    }
    // Placed from the first position on, each move leaves those before it where they are.
    std::stable_sort(stored.begin(), stored.end(),
                     [](const auto &a, const auto &b) { return a.first.index < b.first.index; });
    // Stored positions A=2, B=0, C=1 are applied as B, C, A. The stable sort keeps file order
    // among equal positions.
    for (const auto &[value, column] : stored)
        column->setIndex(value.index);
    const auto &columns = m_grid->Columns();
    if (!stored.empty() &&
        std::none_of(columns.begin(), columns.end(), [](const auto &c) { return c->Visible(); }))
        stored.front().second->setVisible(true);  // a file that hid them all shows one
    m_savedSort = ini.ReadString(section, kSortKey, "");
    applySavedSort();
}

void TBaseListFrame::applySavedSort() {
    auto *ado = dynamic_cast<TADODataSet *>(m_dsData->DataSet());
    // Returning here leaves m_savedSort untouched, so a later call can still apply it once the
    // dataset is open.
    if (m_savedSort.empty() || !m_sortEnabled || !ado || !ado->Active())
        return;
    // Taking the value out makes this a single attempt: later calls, and a sort rejected below, do
    // not bring it back.
    const std::string wanted = std::exchange(m_savedSort, {});
    // "Name DESC" splits into field and direction at the first blank. A missing direction, lower
    // case or a second sort field fails the exact comparison below.
    const auto blank = wanted.find(' ');
    const std::string field = wanted.substr(0, blank);
    const std::string direction = blank == std::string::npos ? "" : wanted.substr(blank + 1);
    const TColumnEh *column = FindColumn(field, false);
    if (!column || !column->Field() || (direction != "ASC" && direction != "DESC"))
        return;  // a sort this list cannot make is left out
    m_lastSort = field + " " + direction;
    ado->setSort(m_lastSort);
    const TSortMarkerEh marker = direction == "DESC" ? smDownEh : smUpEh;
    // Every other column's marker is cleared, so the title marks match the one sort field.
    for (const auto &each : m_grid->Columns())
        each->Title().setSortMarker(equalsIgnoringAsciiCase(each->FieldName(), field) ? marker
                                                                                      : smNoneEh);
}

void TBaseListFrame::SaveLayout() {
    if (m_layoutKey.empty() || IniFilename().empty())
        return;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto &column : m_grid->Columns()) {
        // The selection column is not stored, and a column without a field name would have no key
        // to be found by.
        if (column->FieldName() == kSelectField || column->FieldName().empty())
            continue;
        entries.emplace_back(std::string(kColumnPrefix) + column->FieldName(),
                             std::to_string(column->Index()) + "," +
                                 std::to_string(column->Width()) + "," +
                                 (column->Visible() ? "1" : "0"));
    }
    // Without its dataset (gone before the frame) the list keeps the sort it last had; one
    // restored but not applied yet is kept as it was.
    if (const auto *ado = dynamic_cast<TADODataSet *>(m_dsData->DataSet());
        ado && ado->Active() && m_savedSort.empty())
        m_lastSort = ado->Sort();
    // A sort still waiting takes precedence over the last one in use, so closing before the data
    // opens does not erase it.
    entries.emplace_back(kSortKey, m_savedSort.empty() ? m_lastSort : m_savedSort);
    TqvIniFile(IniFilename()).WriteStrings(sectionOf(m_layoutKey), entries);
}

// Nothing may escape a noexcept function, since that would end the program, so every exception is
// caught.
void TBaseListFrame::saveLayoutQuietly() noexcept {
    try {
        SaveLayout();
    } catch (...) {
        // The layout is a convenience: a settings file that cannot be written keeps the old one.
    }
}
