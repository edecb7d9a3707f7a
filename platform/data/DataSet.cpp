/*
 * Implements the cursor rules of TDataSet on top of the do... hooks that a concrete dataset
 * supplies. Public calls move the position through those hooks, update m_bof and m_eof, and then
 * tell the attached data sources, which pass the event to their links. The field objects are built
 * by setFieldDefs and dropped by Close. Events go through notify or scrolled, where a nonzero
 * disable count holds them back until the last EnableControls.
 */
#include "platform/data/DataSet.h"

#include <algorithm>

#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/data/ShownText.h"

TDataSet::TDataSet() = default;

// Works on a copy with m_sources already empty, because dataSetDestroyed broadcasts to links, and
// a detachSource call from there must not disturb the loop. It also clears each source's pointer,
// so a source that outlives the dataset does not call detachSource on it later.
TDataSet::~TDataSet() {
    const std::vector<TDataSource *> sources = m_sources;
    m_sources.clear();
    for (TDataSource *source : sources)
        source->dataSetDestroyed();
}

std::string TDataSet::displayName() const {
    return m_name.empty() ? shown::translate("DataSet", "（未命名）") : m_name;
}

void TDataSet::checkActive() const {
    if (!m_active)
        throw EDatabaseError(
            formatText(shown::translate("DataSet", "数据集 \"%1\" 未打开"), {displayName()}));
}

void TDataSet::Open() {
    if (m_active)
        return;
    // Runs before m_active is set: if doOpen throws, the dataset stays closed and no link hears of
    // it.
    doOpen();
    m_active = true;
    const std::int64_t count = doRecordCount();
    if (count > 0)
        doSetPosition(1);
    // With rows the dataset opens with Bof true and Eof false; without rows both are true.
    m_bof = true;
    m_eof = count == 0;
    activeChanged();
}

void TDataSet::Close() {
    if (!m_active)
        return;
    // Cleared before doClose, so RecordCount already answers 0 and RecNo -1 while the subclass
    // releases its data. TField pointers handed out earlier are invalid once m_fields is cleared.
    m_active = false;
    m_bof = m_eof = true;
    m_fields.clear();
    m_fieldDefs.clear();
    doClose();
    activeChanged();
}

void TDataSet::setActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

TDataSetState TDataSet::State() const {
    return m_active ? TDataSetState::dsBrowse : TDataSetState::dsInactive;
}

bool TDataSet::IsEmpty() const {
    return RecordCount() == 0;
}

std::int64_t TDataSet::RecordCount() const {
    return m_active ? doRecordCount() : 0;
}

std::int64_t TDataSet::RecNo() const {
    if (!m_active)
        return -1;
    const std::int64_t position = doPosition();
    return position > 0 ? position : -1;
}

void TDataSet::setRecNo(std::int64_t recNo) {
    checkActive();
    const std::int64_t count = doRecordCount();
    if (recNo < 1 || recNo > count)
        throw EDatabaseError(
            formatText(shown::translate("DataSet", "数据集 \"%1\" 的记录号 %2 超出范围（1..%3）"),
                       {displayName(), std::to_string(recNo), std::to_string(count)}));
    // Setting the current number again sends no event and keeps the flags: after Last, setting
    // RecNo to the last record leaves Eof true.
    if (recNo == doPosition())
        return;
    doSetPosition(recNo);
    m_bof = m_eof = false;
    dataChanged();
}

void TDataSet::First() {
    checkActive();
    const std::int64_t count = doRecordCount();
    if (count > 0)
        doSetPosition(1);
    m_bof = true;
    m_eof = count == 0;
    // Links get dataSetChanged here, not dataSetScrolled, even if the cursor was already on record
    // 1.
    dataChanged();
}

void TDataSet::Last() {
    checkActive();
    const std::int64_t count = doRecordCount();
    if (count > 0)
        doSetPosition(count);
    m_eof = true;
    m_bof = count == 0;
    dataChanged();
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

// Clamps the target to 1..count and returns the distance really covered. With 10 records and the
// cursor on 8, MoveBy(5) aims at 13, stops on 10, sets Eof and returns 2. A further Next returns 0
// at once, because Eof is set.
std::int64_t TDataSet::MoveBy(std::int64_t distance) {
    checkActive();
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    // Both flags are cleared first, so landing exactly on the last record leaves Eof false; only a
    // step beyond it sets the flag.
    m_bof = m_eof = false;
    const std::int64_t count = doRecordCount();
    if (count == 0) {
        m_bof = m_eof = true;
        return 0;
    }
    std::int64_t position = doPosition();
    if (position <= 0) {
        // The recordset was walked past its end behind the dataset's back: forward there is
        // nothing more, backward the last record comes first.
        if (distance > 0) {
            m_eof = true;
            return 0;
        }
        // Stands one past the end: with 5 records, MoveBy(-1) computes 6 - 1 and lands on record
        // 5.
        position = count + 1;
    }
    std::int64_t target = position + distance;
    if (target > count) {
        target = count;
        m_eof = true;
    } else if (target < 1) {
        target = 1;
        m_bof = true;
    }
    const std::int64_t moved = target - position;
    if (target != position)
        doSetPosition(target);
    // Links take an int, so a larger distance is clamped for them while the caller gets the full
    // value. A step that only sets Bof or Eof sends nothing.
    if (moved != 0)
        scrolled(static_cast<int>(std::clamp<std::int64_t>(moved, -2147483647, 2147483647)));
    return moved;
}

void TDataSet::Delete() {
    checkActive();
    if (doRecordCount() == 0)
        throw EDatabaseError(formatText(
            shown::translate("DataSet", "数据集 \"%1\" 为空，无法删除记录"), {displayName()}));
    if (doPosition() <= 0)
        throw EDatabaseError(formatText(
            shown::translate("DataSet", "数据集 \"%1\" 当前没有记录，无法删除"), {displayName()}));
    doDelete();
    const std::int64_t count = doRecordCount();
    if (count == 0) {
        m_bof = m_eof = true;
    } else {
        // With 3 records and the third deleted, count is now 2 and the cursor goes to record 2.
        // Otherwise the position doDelete left is kept.
        if (doPosition() <= 0)  // the deleted record was the last one
            doSetPosition(count);
        m_bof = m_eof = false;
    }
    dataChanged();
}

std::int64_t TDataSet::Bookmark() const {
    if (!m_active || doPosition() <= 0)
        return -1;
    return doBookmark();
}

void TDataSet::setBookmark(std::int64_t bookmark) {
    checkActive();
    // A failed lookup throws before the flags change or links are told.
    if (!doSetBookmark(bookmark))
        throw EDatabaseError(
            formatText(shown::translate("DataSet", "数据集 \"%1\" 中书签所指的记录已不存在"),
                       {displayName()}));
    m_bof = m_eof = false;
    dataChanged();
}

bool TDataSet::BookmarkValid(std::int64_t bookmark) const {
    if (!m_active || bookmark < 0)
        return false;
    // Tests the bookmark by really moving the cursor and then putting it back. It calls the hooks
    // directly, so Bof and Eof stay as they were and links hear nothing; 0 restores the state
    // without a current record.
    auto *self = const_cast<TDataSet *>(this);
    const std::int64_t saved = doPosition();
    const bool valid = self->doSetBookmark(bookmark);
    self->doSetPosition(saved > 0 ? saved : 0);
    return valid;
}

int TDataSet::FieldCount() const {
    return static_cast<int>(m_fields.size());
}

TField &TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(
            formatText(shown::translate("DataSet", "数据集 \"%1\" 没有序号为 %2 的字段"),
                       {displayName(), std::to_string(index)}));
    return *m_fields[static_cast<std::size_t>(index)];
}

// Linear search in field order, so the first of several equal names wins.
TField *TDataSet::FindField(std::string_view name) const {
    for (const auto &field : m_fields)
        if (equalsIgnoringAsciiCase(field->FieldName(), name))
            return field.get();
    return nullptr;
}

TField &TDataSet::FieldByName(std::string_view name) const {
    if (TField *field = FindField(name))
        return *field;
    throw EDatabaseError(formatText(shown::translate("DataSet", "数据集 \"%1\" 中没有字段 \"%2\""),
                                    {displayName(), name}));
}

void TDataSet::DisableControls() {
    ++m_disableCount;
}

void TDataSet::EnableControls() {
    if (m_disableCount == 0)
        return;
    // After two DisableControls calls, the first EnableControls brings the count to 1 and sends
    // nothing. A surplus call is ignored above, so the count never goes below 0.
    if (--m_disableCount > 0)
        return;
    if (m_activeChangedWhileDisabled) {
        // Reset before notifying, so a link that disables and enables controls in its handler does
        // not trigger a second activeChanged.
        m_activeChangedWhileDisabled = false;
        notify(&TDataLink::activeChanged, false);
    }
    notify(&TDataLink::dataSetChanged, false);
}

void TDataSet::setActiveRecordSilently(std::int64_t recNo) {
    checkActive();
    doSetPosition(recNo);
}

void TDataSet::attachSource(TDataSource *source) {
    // Refusing duplicates keeps a source from receiving the same event twice.
    if (source && std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void TDataSet::detachSource(TDataSource *source) {
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

Variant TDataSet::ValueAt(std::int64_t position, int field) const {
    checkActive();
    if (position < 1 || position > doRecordCount())
        throw EDatabaseError(
            formatText(shown::translate("DataSet", "数据集 \"%1\" 的记录号 %2 超出范围"),
                       {displayName(), std::to_string(position)}));
    return doValueAt(position, field);
}

std::vector<std::int64_t> TDataSet::PositionsWhere(const std::vector<int> &fields,
                                                   const TCellMatch &matches,
                                                   bool firstOnly) const {
    checkActive();
    return doPositionsWhere(fields, matches, firstOnly);
}

std::vector<std::int64_t> TDataSet::doPositionsWhere(const std::vector<int> &fields,
                                                     const TCellMatch &matches,
                                                     bool firstOnly) const {
    std::vector<std::int64_t> found;
    std::vector<Variant> values(fields.size());
    std::vector<const Variant *> cells;
    // The pointers stay valid because values is never resized; each record overwrites the same
    // slots. A matcher must therefore not keep them after it returns.
    for (const Variant &value : values)
        cells.push_back(&value);
    const std::int64_t count = doRecordCount();
    for (std::int64_t position = 1; position <= count; ++position) {
        for (std::size_t k = 0; k < fields.size(); ++k)
            values[k] = doValueAt(position, fields[k]);
        if (!matches(cells.data()))
            continue;
        found.push_back(position);
        if (firstOnly)
            break;
    }
    return found;
}

Variant TDataSet::doValueAt(std::int64_t position, int field) const {
    auto *self = const_cast<TDataSet *>(this);
    const std::int64_t saved = doPosition();
    self->doSetPosition(position);
    // Puts the cursor back after the return value is built, and also when fieldValue throws.
    // Exceptions are swallowed because one leaving a destructor would end the program.
    struct Restore {
        TDataSet *dataSet;
        std::int64_t position;
        ~Restore() {
            try {
                dataSet->doSetPosition(position);
            } catch (...) {
            }
        }
    } restore{self, saved > 0 ? saved : 0};
    return fieldValue(field);
}

void TDataSet::setFieldDefs(std::vector<TFieldDef> defs) {
    m_fieldDefs = std::move(defs);
    // Rebuilds all field objects, so a field's index equals its place in the definitions and
    // earlier TField pointers become invalid.
    m_fields.clear();
    m_fields.reserve(m_fieldDefs.size());
    for (std::size_t i = 0; i < m_fieldDefs.size(); ++i)
        m_fields.push_back(std::make_unique<TField>(this, static_cast<int>(i), m_fieldDefs[i]));
}

void TDataSet::dataChanged() {
    notify(&TDataLink::dataSetChanged, false);
}

void TDataSet::activeChanged() {
    notify(&TDataLink::activeChanged, false);
}

void TDataSet::scrolled(int distance) {
    // A scroll is dropped without a record; the dataSetChanged from the last EnableControls covers
    // it.
    if (m_disableCount > 0)
        return;
    broadcast([](TDataLink *link, int d) { link->dataSetScrolled(d); }, distance);
}

void TDataSet::notify(void (TDataLink::*what)(), bool always) {
    if (m_disableCount > 0 && !always) {
        // Only activeChanged needs remembering, since EnableControls sends dataSetChanged in any
        // case.
        if (what == &TDataLink::activeChanged)
            m_activeChangedWhileDisabled = true;
        return;
    }
    if (what == &TDataLink::activeChanged)
        broadcast([](TDataLink *link, int) { link->activeChanged(); }, 0);
    else if (what == &TDataLink::dataSetChanged)
        broadcast([](TDataLink *link, int) { link->dataSetChanged(); }, 0);
    else if (what == &TDataLink::recordChanged)
        broadcast([](TDataLink *link, int) { link->recordChanged(); }, 0);
}

void TDataSet::broadcast(void (*call)(TDataLink *, int), int arg) {
    // A handler may detach a source, so the loop walks a copy and skips those no longer listed.
    // Sources attached meanwhile are not told of this event.
    const std::vector<TDataSource *> sources = m_sources;
    for (TDataSource *source : sources)
        if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
            source->broadcast(call, arg);
}
