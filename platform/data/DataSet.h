#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Variant.h"
#include "qvcore_export.h"

// Field data types of datasets (the VCL's TFieldType values the module distinguishes).
enum TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftAutoInc,
    ftLargeint,
    ftTimeStamp,
    ftFMTBcd,
};

// Whether a field of this type holds a plain number (its text is the number, not a date or a
// Boolean form).
constexpr bool IsNumericFieldType(TFieldType type) {
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint:
        case ftFMTBcd:
            return true;
        default:
            return false;
    }
}

struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftUnknown;
    int Precision = 0;
    int Size = 0;         // NumericScale for BCD
    bool Hidden = false;  // faHiddenCol
};

class TDataSet;
class TDataSource;

// A field of a dataset; its value is the dataset's current record's. Owned by the dataset,
// valid while the dataset keeps its field list (until it is closed or rebound).
class QV_CORE_EXPORT TField {
public:
    TField(TDataSet *dataSet, int index, TFieldDef def);

    const std::string &FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Index() const { return m_index; }
    TDataSet *DataSet() const { return m_dataSet; }
    const TFieldDef &Def() const { return m_def; }

    Variant Value() const;  // raises EDatabaseError when the dataset has no current record
    bool IsNull() const;
    // "12", "12.5" (up to 15 significant digits, "." as decimal point), "2026-12-22" with
    // " hh:mm:ss" when the time of day is not 0, "True"/"False"; Null gives "".
    std::string AsString() const;
    std::int64_t AsInteger() const;  // conversion errors name the field
    double AsFloat() const;
    double AsDateTime() const;
    bool AsBoolean() const;
    // The text a grid shows; equal to AsString for the module's field kinds.
    std::string DisplayText() const;

private:
    TDataSet *m_dataSet;  // Not owned.
    int m_index;
    TFieldDef m_def;
};

// A listener of a dataset through a data source: grids and other data-aware controls.
class QV_CORE_EXPORT TDataLink {
public:
    virtual ~TDataLink();
    virtual void activeChanged() {}   // opened, closed or rebound
    virtual void dataSetChanged() {}  // contents changed (delete, sort, filter, refresh,
                                      // the last EnableControls)
    virtual void dataSetScrolled(int /*distance*/) {}  // the current record moved
    virtual void recordChanged() {}                    // the current record's values changed

private:
    friend class TDataSource;
    std::vector<TDataSource *> m_linkedSources;  // Not owned; a destroyed link leaves them.
};

enum class TDataSetState : std::uint8_t { dsInactive, dsBrowse };

struct TLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

class TDataSource;

// The abstract dataset with the VCL's cursor semantics: RecNo is 1-based (-1 without a current
// record); Prior on the first record sets Bof; Next on the last sets Eof; Delete leaves the
// cursor on the following record, or on the new last one.
class QV_CORE_EXPORT TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    const std::string &Name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    void Open();
    void Close();
    bool Active() const { return m_active; }
    void setActive(bool active);
    TDataSetState State() const;

    bool IsEmpty() const;
    std::int64_t RecordCount() const;   // 0 when closed
    std::int64_t RecNo() const;         // -1 when closed or empty
    void setRecNo(std::int64_t recNo);  // out of range raises EDatabaseError

    void First();
    void Last();
    void Next();
    void Prior();
    std::int64_t MoveBy(std::int64_t distance);  // returns the distance moved
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }

    void Delete();  // raises on an empty or closed dataset

    // keyFields "a;b" (also "," and blanks do not separate here: ";" only); keyValues a single
    // Variant for one field or a Variant array for several.
    bool Locate(std::string_view keyFields, const Variant &keyValues, TLocateOptions options);
    // The indexes of the fields a key list names, as Locate reads it ("a;b", blanks around a
    // name dropped, empty names skipped); raises for a name the dataset lacks.
    std::vector<int> KeyFieldIndexes(std::string_view keyFields) const;

    // A bookmark identifies a record across sorts and filters; -1 is none.
    std::int64_t Bookmark() const;
    void setBookmark(std::int64_t bookmark);  // raises when the record is gone
    bool BookmarkValid(std::int64_t bookmark) const;

    // Value of field `field` at record number `position` (1..RecordCount, the dataset's order)
    // without moving the cursor, as Locate reads it.
    Variant ValueAt(std::int64_t position, int field) const;

    // Tells whether a record's cells of `fields` (in that order) are the ones looked for.
    using TCellMatch = std::function<bool(const Variant *const *cells)>;
    // The record numbers of the records that match, ascending; with `firstOnly` the first
    // alone. Every record may be read (in whatever order the dataset keeps them), none twice.
    std::vector<std::int64_t> PositionsWhere(const std::vector<int> &fields,
                                             const TCellMatch &matches, bool firstOnly) const;

    // Fields of the open dataset.
    int FieldCount() const;
    TField &Fields(int index) const;
    TField &FieldByName(std::string_view name) const;  // error names the field and the dataset
    TField *FindField(std::string_view name) const;    // nullptr when there is none
    const std::vector<TFieldDef> &FieldDefs() const { return m_fieldDefs; }

    // Nested: while the count is above 0 data links hear nothing; the last EnableControls
    // sends one dataSetChanged (after an activeChanged when the dataset was opened or closed
    // meanwhile).
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // While a grid paints a row, that row is the active record: this moves the cursor without
    // telling anyone, and is undone the same way (see TActiveRecordScope).
    void setActiveRecordSilently(std::int64_t recNo);

    // Data sources attached to this dataset (maintained by TDataSource).
    void attachSource(TDataSource *source);
    void detachSource(TDataSource *source);

    // Value of field `index` for the current record; raises without one.
    virtual Variant fieldValue(int index) const = 0;

protected:
    // What a concrete dataset supplies. Positions are 1-based.
    virtual void doOpen() = 0;  // fills the field defs (setFieldDefs)
    virtual void doClose() = 0;
    virtual std::int64_t doRecordCount() const = 0;
    virtual std::int64_t doPosition() const = 0;  // 0 when none
    virtual void doSetPosition(std::int64_t position) = 0;
    virtual void doDelete() = 0;  // deletes the record at the position
    virtual std::int64_t doBookmark() const = 0;
    virtual bool doSetBookmark(std::int64_t bookmark) = 0;
    // Value of a field at a position without moving the cursor (Locate walks with it); the
    // default moves there and back.
    virtual Variant doValueAt(std::int64_t position, int field) const;
    // PositionsWhere for valid fields; the default walks the record numbers with doValueAt.
    virtual std::vector<std::int64_t> doPositionsWhere(const std::vector<int> &fields,
                                                       const TCellMatch &matches,
                                                       bool firstOnly) const;

    // After the rows changed under the cursor (sort, filter): Bof/Eof follow the position.
    void setCursorFlags(bool bof, bool eof) {
        m_bof = bof;
        m_eof = eof;
    }
    void checkActive() const;  // raises EDatabaseError naming the dataset when closed
    std::string displayName() const;

    void setFieldDefs(std::vector<TFieldDef> defs);
    // Events for subclasses: the data changed under the cursor (sort, filter, new recordset).
    void dataChanged();
    void activeChanged();
    void scrolled(int distance);

private:
    friend class TDataSource;
    void notify(void (TDataLink::*what)(), bool always);
    void broadcast(void (*call)(TDataLink *, int), int arg);

    std::string m_name;
    bool m_active = false;
    bool m_bof = true;
    bool m_eof = true;
    int m_disableCount = 0;
    bool m_activeChangedWhileDisabled = false;
    std::vector<TFieldDef> m_fieldDefs;
    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<TDataSource *> m_sources;  // Not owned.
};

// Makes a record active for painting and restores the previous one, silently.
class QV_CORE_EXPORT TActiveRecordScope {
public:
    TActiveRecordScope(TDataSet &dataSet, std::int64_t recNo);
    ~TActiveRecordScope();
    TActiveRecordScope(const TActiveRecordScope &) = delete;
    TActiveRecordScope &operator=(const TActiveRecordScope &) = delete;

private:
    TDataSet &m_dataSet;
    std::int64_t m_saved;
};

// DisableControls for a scope; EnableControls on every path out.
class QV_CORE_EXPORT TDisableControlsGuard {
public:
    explicit TDisableControlsGuard(TDataSet *dataSet);  // nullptr: does nothing
    ~TDisableControlsGuard();
    TDisableControlsGuard(const TDisableControlsGuard &) = delete;
    TDisableControlsGuard &operator=(const TDisableControlsGuard &) = delete;

private:
    TDataSet *m_dataSet;
};

// Connects one dataset to any number of data links (grids). Does not own the dataset; a
// dataset that is destroyed detaches itself.
class QV_CORE_EXPORT TDataSource {
public:
    TDataSource();
    ~TDataSource();
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    const std::string &Name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *dataSet);  // links hear activeChanged

    void addLink(TDataLink *link);
    void removeLink(TDataLink *link);

private:
    friend class TDataSet;
    friend class TDataLink;
    void dataSetDestroyed();
    void broadcast(void (*call)(TDataLink *, int), int arg);

    std::string m_name;
    TDataSet *m_dataSet = nullptr;     // Not owned.
    std::vector<TDataLink *> m_links;  // Not owned.
};
