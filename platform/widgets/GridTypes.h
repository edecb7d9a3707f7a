#pragma once

#include <cstdint>

#include "platform/widgets/EnumSet.h"

// Options of the data grid.
enum TGridOption : std::uint8_t {
    dgEditing,  // the grid never edits; kept for the option set of stored forms
    dgAlwaysShowEditor,
    dgTitles,               // a title row (grid row 0)
    dgIndicator,            // an indicator column (grid column 0) marking the current record
    dgColumnResize,         // title separators can be dragged
    dgColLines,             // vertical grid lines
    dgRowLines,             // horizontal grid lines
    dgTabs,                 // Tab and Shift+Tab move between columns
    dgRowSelect,            // the whole current row is selected
    dgAlwaysShowSelection,  // the current cell stays highlighted without focus
    dgConfirmDelete,        // no effect: the grid deletes nothing itself
    dgCancelOnExit,         // no effect: the grid never inserts
    dgMultiSelect,          // no effect: multi-selection is the list frame's own
};
using TGridOptions = TSet<TGridOption>;

// Extended options. The third entry is the three-dimensional data cells option.
enum TDBGridEhOption : std::uint8_t {
    dghFixed3D,          // titles and indicator drawn raised
    dghFrozen3D,         // frozen data cells drawn raised
    dghData3D,           // data cells drawn raised
    dghHighlightFocus,   // the current cell keeps the strong highlight within a highlighted row
    dghClearSelection,   // no effect: the grid keeps no row selection of its own
    dghRowHighlight,     // every cell of the current row is in the selected state
    dghAutoSortMarking,  // a title-button click flips the column's sort marker itself
};
using TDBGridEhOptions = TSet<TDBGridEhOption>;

// State of a painted cell.
enum TGridDrawStateItem : std::uint8_t { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

// A title's sort marker. Down marks a descending sort, up an ascending one.
enum TSortMarkerEh : std::uint8_t { smNoneEh = 0, smDownEh = 1, smUpEh = 2 };

enum TCheckBoxState : std::uint8_t { cbUnchecked, cbChecked, cbGrayed };

// How a column shows its values, in the order the grid decides it: an image list gives
// ctKeyImageList; check boxes ctCheckboxes; a key list and a pick list ctKeyPickList; a pick list
// alone ctPickList; otherwise ctCommon. The platform's datasets have no lookup fields, so
// ctLookupField never results; it exists for code that tests for it.
enum TColumnEhType : std::uint8_t {
    ctCommon,
    ctPickList,
    ctLookupField,
    ctKeyPickList,
    ctCheckboxes,
    ctKeyImageList,
};

// A cell of the grid in grid coordinates: X is the grid column (0 is the indicator when shown,
// then one per column in column order, hidden ones included, so a data column's grid column is
// its Index plus the indicator's); Y is the grid row (0 is the title row when shown, then the
// visible data rows from the top). -1 means outside.
struct TGridCoord {
    int X = -1;
    int Y = -1;
    bool operator==(const TGridCoord &) const = default;
};
