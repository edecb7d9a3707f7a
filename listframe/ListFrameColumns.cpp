/*
 * Finds, creates and sets up grid columns by field name, and switches the serial number column on
 * and off. setbShowSerialNO builds on the other two methods: FindColumn supplies the column and
 * ApplyColumnSpec gives it width, title and place from a short text.
 */
#include <QCoreApplication>
#include <algorithm>

#include "listframe/BaseListFrame.h"
#include "listframe/ShownTitle.h"
#include "listframe/core/ColumnSpec.h"
#include "platform/data/AsciiFold.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// Center leaves the switch and shares the final return, which also covers a value outside the
// enumeration.
TAlignment toAlignment(ColumnAlignment alignment) {
    switch (alignment) {
        case ColumnAlignment::Left:
            return taLeftJustify;
        case ColumnAlignment::Right:
            return taRightJustify;
        case ColumnAlignment::Center:
            break;
    }
    return taCenter;
}

}  // namespace

// Letter case is ignored for ASCII letters, and the first match wins. With `create` set, a missing
// column is added at once with a centred title, so such callers use the result without a null
// check.
TColumnEh *TBaseListFrame::FindColumn(std::string_view fieldName, bool create) {
    TDBGridColumnsEh &columns = m_grid->Columns();
    for (const auto &column : columns) {
        if (equalsIgnoringAsciiCase(column->FieldName(), fieldName))
            return column.get();
    }
    if (!create)
        return nullptr;
    TColumnEh *column = columns.Add();
    column->setFieldName(std::string(fieldName));
    column->Title().setAlignment(taCenter);
    return column;
}

void TBaseListFrame::ApplyColumnSpec(TColumnEh *column, std::string_view spec) {
    if (!column || spec.empty())
        return;
    // Each setting is optional, and one the text leaves out keeps the column's present value:
    // "Width=30" alone changes neither title nor position. The column count is passed along for
    // the parser's use.
    const ColumnSpec settings = parseColumnSpec(spec, column->Grid()->Columns().Count());
    if (settings.width)
        column->setWidth(*settings.width);
    if (settings.title)
        column->Title().setCaption(QString::fromStdString(*settings.title));
    if (settings.alignment)
        column->setAlignment(toAlignment(*settings.alignment));
    if (settings.wordWrap)
        column->setWordWrap(*settings.wordWrap);
    if (settings.checkBoxes)
        column->setCheckboxes(*settings.checkBoxes);
    if (settings.autoFitColWidth)
        column->setAutoFitColWidth(*settings.autoFitColWidth);
    if (settings.index)
        column->setIndex(*settings.index);
}

void TBaseListFrame::setbShowSerialNO(bool on) {
    // This test also protects the frozen count below: switching on twice would otherwise raise it
    // twice for one column.
    if (on == m_bShowSerialNO)
        return;
    m_bShowSerialNO = on;
    m_rangeAnchor = -1;
    if (on) {
        TColumnEh *column = FindColumn(kSerialNoField, true);
        // Index=0 puts the column leftmost, where the frozen columns are.
        ApplyColumnSpec(column, "Width=30;Title=序号;Index=0");
        setShownTitle(column, "BaseListFrame", QT_TRANSLATE_NOOP("BaseListFrame", "序号"));
        // Equal upper and lower limits pin the width at 30.
        column->setMaxWidth(30);
        column->setMinWidth(30);
        // The new column joins the frozen ones without pushing another out: 2 frozen columns
        // become 3, and switching off makes them 2 again.
        m_grid->setFrozenCols(m_grid->FrozenCols() + 1);
        if (m_grid->Options().Contains(dgIndicator))
            m_grid->setOptions(m_grid->Options() - dgIndicator);
        column->setAlignment(taCenter);
        // What switching sorting off clears; SortEnabled itself keeps its value.
        m_grid->ColumnDefValues().Title().setTitleButton(false);
        m_grid->OnTitleBtnClick.clear();
    } else {
        if (TColumnEh *column = FindColumn(kSerialNoField, false))
            m_grid->Columns().Remove(column);
        // The count may have been lowered to 0 in the meantime, so it is kept from going negative.
        m_grid->setFrozenCols(std::max(0, m_grid->FrozenCols() - 1));
    }
}
