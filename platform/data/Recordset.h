#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Variant.h"
#include "qvcore_export.h"

// Column types of a recordset (the ADO DataTypeEnum values the rowset XML knows).
enum class RsType : std::uint8_t {
    SmallInt,  // i2
    Integer,   // int, i4
    BigInt,    // i8
    Double,    // r8, float
    Numeric,   // number: precision and NumericScale apply (a BCD field to datasets)
    Text,      // string (UTF-8)
    Date,      // date: a day, no time
    DateTime,  // dateTime
    Boolean,   // boolean
};

struct RsField {
    std::string name;
    RsType type = RsType::Text;
    int precision = 0;     // Numeric only
    int numericScale = 0;  // Numeric only: digits after the decimal point
    bool hidden = false;   // the hidden-column attribute (adFldHidden / rs:hidden)
};

enum class LockType : std::uint8_t {
    ReadOnly = 1,
    Pessimistic = 2,
    Optimistic = 3,
    BatchOptimistic = 4
};

class RecordsetStore;  // rows shared by a recordset and its clones; Recordset.cpp
class RecordsetView;   // one clone's filter, sort and position

// Our ADO recordset stand-in. Rows are shared by a recordset and its clones and live as long as
// any of them (or a dataset over one) holds them; each clone has its own Filter, Sort and
// position; a row deleted through any clone is gone for all.
//
// A recordset is built on one thread and may be used on another after a hand-over; it holds no
// hidden global state. It is not safe to use one recordset family from two threads at once.
//
// Positions: AbsolutePosition is 1-based within the current filter and sort; 0 means no current
// row (BOF or EOF). Errors raise EDatabaseError with a message that names the field or the
// fault.
class QV_CORE_EXPORT Recordset {
public:
    // A new, empty recordset with these columns. Field names are matched case-insensitively.
    static std::shared_ptr<Recordset> create(std::vector<RsField> fields);
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Building: appends a row (one value per field, in field order; a missing trailing value is
    // Null). The new row is visible to every clone whose filter it passes, at the end of the
    // natural order. Reserve before a large build.
    void appendRow(std::vector<Variant> values);
    // The same from a buffer of `count` values, moved out (left Empty): a reader fills one
    // buffer for every row.
    void appendRow(Variant *values, std::size_t count);
    void reserve(std::size_t rows);

    // Fields.
    int fieldCount() const;
    const RsField &field(int index) const;               // raises when out of range
    int fieldIndex(std::string_view name) const;         // -1 when there is none
    int fieldIndexOrThrow(std::string_view name) const;  // error names the field

    // A clone over the same rows, with no filter and no sort, on its first row.
    std::shared_ptr<Recordset> Clone(LockType lockType = LockType::ReadOnly) const;
    LockType lockType() const;

    // ADO criteria: `field op value` with =, <>, <, >, <=, >=, LIKE (* and % wildcards);
    // values as numbers, 'text' ('' for a quote) or #date#; AND/OR with parentheses. Empty
    // text clears it. Invalid criteria raise an error that says what is wrong and where; the
    // previous filter stays in force. Setting a filter moves to the first row.
    void setFilter(std::string_view criteria);
    const std::string &filter() const;

    // "f1 [ASC|DESC], f2 ..." stable; empty restores the natural order; an unknown field
    // raises and leaves the previous sort. Keeps the current row current.
    void setSort(std::string_view sort);
    const std::string &sort() const;

    // Rows under the current filter.
    std::int64_t RecordCount() const;
    std::int64_t AbsolutePosition() const;            // 1-based; 0 at BOF/EOF or when empty
    void setAbsolutePosition(std::int64_t position);  // raises when outside 1..RecordCount
    bool BOF() const;
    bool EOF_() const;  // EOF is a macro of <cstdio>
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    // Deletes the current row for every clone. The position then stands on the row that
    // followed it (EOF when it was the last).
    void Delete();

    // Values of the current row; raise when there is none.
    Variant value(int field) const;
    Variant value(std::string_view fieldName) const;

    // Stable identity of the current row (survives sort and filter changes of any clone);
    // -1 when there is none. Used for dataset bookmarks.
    std::int64_t rowId() const;
    bool moveToRowId(std::int64_t rowId);  // false when that row is deleted or filtered out

    // Value of a row given by its position (1-based, as AbsolutePosition) without moving.
    Variant valueAt(std::int64_t position, int field) const;
    // The positions of the rows under the filter whose cells of `fields` satisfy `matches`,
    // ascending (the first alone with `firstOnly`). The rows are read in their stored order:
    // walking a sorted million by position would read them in random order.
    std::vector<std::int64_t> positionsWhere(
        const std::vector<int> &fields,
        const std::function<bool(const Variant *const *cells)> &matches, bool firstOnly) const;

private:
    Recordset(std::shared_ptr<RecordsetStore> store);
    std::shared_ptr<RecordsetStore> m_store;
    std::unique_ptr<RecordsetView> m_view;
    LockType m_lockType = LockType::Optimistic;
};

using RecordsetPtr = std::shared_ptr<Recordset>;
