/*
 * Offers rows shared among clones through a cursor that belongs to one object. Each object pairs a
 * shared store, which holds the fields and cells, with a view of its own, which holds filter, sort
 * and position. Most methods hand the call to one of the two. Reading a value joins them: the view
 * turns its current place into a stored row number, and the store returns the cell of that row.
 * Field indexes are range-checked here before a cell or column is fetched from the store.
 */
#include "platform/data/Recordset.h"

#include "platform/data/Exceptions.h"
#include "platform/data/RecordsetStore.h"
#include "platform/data/RecordsetView.h"
#include "platform/data/ShownText.h"

std::shared_ptr<Recordset> Recordset::create(std::vector<RsField> fields) {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<Recordset>(
        new Recordset(std::make_shared<RecordsetStore>(std::move(fields))));
}

// The view is built on *m_store, so m_store has to stay declared before m_view: it is then
// initialised first and destroyed last.
Recordset::Recordset(std::shared_ptr<RecordsetStore> store)
    : m_store(std::move(store)), m_view(std::make_unique<RecordsetView>(*m_store)) {}

// Defined here because the unique_ptr needs the complete RecordsetView, which the header only
// declares.
Recordset::~Recordset() = default;

void Recordset::appendRow(std::vector<Variant> values) {
    m_store->appendRow(std::move(values));
}

void Recordset::appendRow(Variant *values, std::size_t count) {
    m_store->appendRow(values, count);
}

void Recordset::reserve(std::size_t rows) {
    m_store->reserve(rows);
}

int Recordset::fieldCount() const {
    return m_store->fieldCount();
}

const RsField &Recordset::field(int index) const {
    if (index < 0 || index >= m_store->fieldCount())
        throw EDatabaseError(
            formatText(shown::translate("Recordset", "字段序号 %1 超出范围（共 %2 个字段）"),
                       {std::to_string(index), std::to_string(m_store->fieldCount())}));
    return m_store->field(index);
}

int Recordset::fieldIndex(std::string_view name) const {
    return m_store->fieldIndex(name);
}

int Recordset::fieldIndexOrThrow(std::string_view name) const {
    const int index = m_store->fieldIndex(name);
    if (index < 0)
        throw EDatabaseError(
            formatText(shown::translate("Recordset", "记录集中没有字段 \"%1\""), {name}));
    return index;
}

std::shared_ptr<Recordset> Recordset::Clone(LockType lockType) const {
    // Passing the same store shares the rows, while the constructor makes a fresh view.
    auto clone = std::shared_ptr<Recordset>(new Recordset(m_store));
    clone->m_lockType = lockType;
    return clone;
}

LockType Recordset::lockType() const {
    return m_lockType;
}

void Recordset::setFilter(std::string_view criteria) {
    m_view->setFilter(criteria);
}

const std::string &Recordset::filter() const {
    return m_view->filterText();
}

void Recordset::setSort(std::string_view sort) {
    m_view->setSort(sort);
}

const std::string &Recordset::sort() const {
    return m_view->sortText();
}

std::int64_t Recordset::RecordCount() const {
    return m_view->count();
}

std::int64_t Recordset::AbsolutePosition() const {
    return m_view->position();
}

void Recordset::setAbsolutePosition(std::int64_t position) {
    m_view->setPosition(position);
}

bool Recordset::BOF() const {
    return m_view->bof();
}

bool Recordset::EOF_() const {
    return m_view->eof();
}

void Recordset::MoveFirst() {
    m_view->moveFirst();
}

void Recordset::MoveLast() {
    m_view->moveLast();
}

void Recordset::MoveNext() {
    m_view->moveNext();
}

void Recordset::MovePrevious() {
    m_view->movePrevious();
}

void Recordset::Delete() {
    m_view->deleteCurrent();
}

Variant Recordset::value(int field) const {
    this->field(field);  // range check
    // The field was checked first, so a bad index is reported as such even at BOF or EOF, and the
    // name lookup in the error below is valid.
    const std::int64_t row = m_view->currentRow();
    if (row < 0)
        throw EDatabaseError(formatText(
            shown::translate("Recordset", "记录集当前没有记录（BOF 或 EOF），无法读取字段 \"%1\""),
            {m_store->field(field).name}));
    return m_store->cell(static_cast<std::uint32_t>(row), field);
}

Variant Recordset::value(std::string_view fieldName) const {
    return value(fieldIndexOrThrow(fieldName));
}

std::int64_t Recordset::rowId() const {
    return m_view->currentRow();
}

bool Recordset::moveToRowId(std::int64_t rowId) {
    return m_view->moveToRow(rowId);
}

Variant Recordset::valueAt(std::int64_t position, int field) const {
    this->field(field);
    return m_store->cell(m_view->rowAtPosition(position), field);
}

std::vector<std::int64_t> Recordset::positionsWhere(
    const std::vector<int> &fields, const std::function<bool(const Variant *const *cells)> &matches,
    bool firstOnly) const {
    // Start of each wanted column, fetched once. `matches` must not append rows, since the cells
    // may then move.
    std::vector<const Variant *> columns;
    for (const int f : fields) {
        this->field(f);
        columns.push_back(m_store->column(f).data());
    }
    // Stored order is the view's own without filter and sort: the first match is the answer.
    const bool inOrder = m_view->inStoredOrder();
    const std::uint32_t rows = m_store->rowCount();
    // One array reused for each row, with cells[k] belonging to fields[k]; `matches` must not keep
    // the pointer.
    std::vector<const Variant *> cells(fields.size());
    std::vector<std::uint32_t> matched;
    for (std::uint32_t row = 0; row < rows; ++row) {
        if (m_store->isDeleted(row))
            continue;
        for (std::size_t k = 0; k < columns.size(); ++k)
            cells[k] = columns[k] + row;
        if (!matches(cells.data()))
            continue;
        matched.push_back(row);
        // Under a filter or sort the scan goes on. If rows 2 and 7 match, the sort may put 7 first
        // or the filter may drop 2, so the view has to see both.
        if (firstOnly && inOrder)
            break;
    }
    return m_view->positionsOfRows(matched, firstOnly);
}
