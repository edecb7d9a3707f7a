/*
 * Picks the colours and font of the list's grid cells and paints text and check boxes into them.
 * The cell parameters come from selection, row parity and verification state, while drawing goes
 * by column type to one of two painters. Both painters get their rectangles from the same margin
 * calculation and fill with the brush already set on the canvas, so they choose no background of
 * their own. They also share m_cellParams, which is refilled from the column each time before the
 * column's handler may change it.
 */
#include "listframe/CellPainting.h"

#include <QPainter>

#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/GridColors.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/widgets/ButtonControlPaint.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/TextBuffer.h"

namespace {

// Verification states written in the pending colour: all but 1 (verified).
bool isPendingState(const TField &field) {
    const Variant value = field.Value();
    if (value.isNullOrEmpty() || (value.type() == VarType::Text && value.textView().empty()))
        return true;  // an empty value reads as 0, not verified
    try {
        const std::int64_t state = value.toInt();
        // States 0 and 2 to 5 count as pending; 1, negative numbers and anything above 5 keep the
        // normal colour.
        return state == 0 || (state >= 2 && state <= 5);
    } catch (const EVariantError &) {
        // Text that is no number is treated as not pending, so a bad value cannot stop the row
        // from being painted.
        return false;
    }
}

}  // namespace

// The text rectangle comes out the same with or without data3D, since the one-pixel frame is taken
// back from the margin. A flat grid gains one pixel of text height at top and bottom. For a 100 by
// 20 cell with data3D and flat set, the fill area is 98 by 18 and the text area 96 by 18.
CellTextArea cellTextArea(const QRect &rect, bool data3D, bool flat) {
    CellTextArea area{rect, rect};
    int margin = 2;
    if (data3D) {
        area.cell = rect.adjusted(1, 1, -1, -1);
        margin = 1;
    }
    const int vertical = flat ? margin - 1 : margin;
    area.text = area.cell.adjusted(margin, vertical, -margin, -vertical);
    return area;
}

void TBaseListFrame::DBGridEh1GetCellParams(TDBGridEh *sender, TColumnEh *column, TFont &font,
                                            QColor &background, TGridDrawState state) {
    const TGridColors colors = currentGridColors();
    TDataSet *dataSet = sender->DataSet();
    const bool open = dataSet && dataSet->Active();
    bool highlighted = false;
    // With multi-selection the node list alone decides the highlight, so the grid's current row
    // may stay unhighlighted. Otherwise the grid's selected state counts, but not in a closed or
    // empty dataset.
    if (MultiSelect())
        highlighted = m_selectedNodes->Count() > 0 && m_selectedNodes->IndexOf(GetNodeID()) >= 0;
    else
        highlighted = state.Contains(gdSelected) && open && !dataSet->IsEmpty();

    background = colors.back;
    if (highlighted) {
        background = colors.selBack;
        if (equalsIgnoringAsciiCase(column->FieldName(), kSerialNoField))
            font.setBold(true);
    } else if (open && dataSet->RecNo() % 2 == 0) {
        // Even record numbers get the alternate colour, and a highlighted row never reaches this
        // test.
        background = colors.altBack;
    }
    font.Color = Qt::black;
    // This runs after the highlight is chosen, so a pending row keeps its pending font colour even
    // while selected.
    if (VerifyEnabled() && open) {
        if (const TField *stateField = sender->FindDataField(kStateField);
            stateField && isPendingState(*stateField))
            font.Color = colors.pendingFont;
    }
}

void TBaseListFrame::DBGridEh1DrawColumnCell(TDBGridEh *sender, QPainter &canvas, const QRect &rect,
                                             int /*dataCol*/, TColumnEh *column,
                                             TGridDrawState state) {
    switch (column->GetColumnType()) {
        case ctCommon:
        case ctPickList:
        case ctLookupField:
        case ctKeyPickList:
            paintCellText(sender, canvas, rect, column);
            break;
        case ctCheckboxes:
            paintCellCheckBox(sender, canvas, rect, column);
            break;
        case ctKeyImageList:
            break;  // the grid's own images stay
    }
    // With multi-selection the current row keeps the colours of its selection state, so a line
    // above and below it shows where the cursor stands (what Space and the commands act on).
    if (MultiSelect() && state.Contains(gdSelected)) {
        const QColor mark = sender->palette().color(QPalette::Highlight);
        // QRect::bottom() is the last row inside the rectangle, so starting one above it covers
        // the final two rows: 18 and 19 for a cell of height 20 at top 0. The lines must follow
        // the cell painters, whose fill would cover them.
        canvas.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), mark);
        canvas.fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), mark);
    }
}

void TBaseListFrame::paintCellText(TDBGridEh *sender, QPainter &canvas, const QRect &rect,
                                   TColumnEh *column) {
    const CellTextArea area =
        cellTextArea(rect, sender->OptionsEh().Contains(dghData3D), sender->Flat());
    column->FillColCellParams(m_cellParams);
    // The column's own alignment, before its handler runs; read here, not through Alignment(),
    // which looks the field up by name.
    const TAlignment alignment = m_cellParams.Alignment;
    // The handler may replace the text, but an alignment it sets has no effect here because the
    // column's own was saved above.
    column->GetColCellParams(false, m_cellParams);
    // The serial number column shows the record's position and overrides any text from the
    // handler. A record number of -1 leaves the cell blank.
    if (equalsIgnoringAsciiCase(column->FieldName(), kSerialNoField)) {
        const std::int64_t recNo = sender->SumList().RecNo();
        char digits[24];
        if (recNo == -1)
            m_cellParams.Text.resize(0);
        else
            AssignUtf8(m_cellParams.Text, FormatInteger(recNo, digits, sizeof digits));
    }
    canvas.fillRect(area.cell, canvas.brush());
    int flags = static_cast<int>(AlignmentFlagOf(alignment));
    if (column->WordWrap())
        flags |= Qt::AlignTop | Qt::TextWordWrap;
    else
        flags |= Qt::AlignVCenter | Qt::TextSingleLine;
    sender->DrawCellText(canvas, area.text, flags, m_cellParams.Text);
}

void TBaseListFrame::paintCellCheckBox(TDBGridEh *sender, QPainter &canvas, const QRect &rect,
                                       TColumnEh *column) {
    const CellTextArea area =
        cellTextArea(rect, sender->OptionsEh().Contains(dghData3D), sender->Flat());
    canvas.fillRect(area.cell, canvas.brush());
    const QRect box = CheckBoxRect(area.cell);
    setUseButtonsBitmapCache(false);
    // The owner is asked only for the selection column under multi-selection; every other check
    // box is painted as selectable.
    bool canSelect = true;
    if (MultiSelect() && m_onCanSelect.assigned() && column->FieldName() == kSelectField)
        m_onCanSelect(GetNodeID(), canSelect);
    const QColor parentColor = canvas.brush().color();
    if (canSelect) {
        column->FillColCellParams(m_cellParams);
        column->GetColCellParams(false, m_cellParams);
        PaintButtonControlEh(canvas, box, parentColor, m_cellParams.CheckState, sender->Flat(),
                             true, true, sender);
    } else {
        // A node that cannot be selected is drawn unchecked whatever its column value says, and
        // the column's handler is not run.
        PaintButtonControlEh(canvas, box, parentColor, cbUnchecked, sender->Flat(), true, false,
                             sender);
    }
}
