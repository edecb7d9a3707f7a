/*
 * Works out what a grid column shows for the dataset's current record and tells the grid when a
 * column property changes. For a painted cell, FillColCellParams finds the field and fillParams
 * derives text, colours, alignment, check state and image position from its value;
 * GetColCellParams then lets the column's event change the result. Codes become captions by
 * position in two parallel lists. To avoid copies, the text helpers return views into the value, a
 * caller's digit array or the shared m_textBuffer, so a view must be used before its source goes
 * away or the buffer is written again.
 */
#include "platform/widgets/ColumnEh.h"

#include <algorithm>

#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/TextBuffer.h"

// The result points into `value`, `digits` or m_textBuffer, so the caller has to keep the first
// two alive while using it. Other types go through AsString, not the display text, because keys
// are compared with stored values.
std::string_view TColumnEh::keyTextOf(const Variant &value, const TField &field,
                                      char (&digits)[24]) const {
    if (value.type() == VarType::Text)
        return value.textView();
    if (value.type() == VarType::Integer)
        return FormatInteger(value.asIntUnchecked(), digits, sizeof digits);
    if (value.isNullOrEmpty())
        return {};
    m_textBuffer = field.AsString();
    return m_textBuffer;
}

TAlignment TColumnEh::alignmentFor(const TField *field) const {
    if (m_alignment)
        return *m_alignment;
    return field && IsNumericFieldType(field->DataType()) ? taRightJustify : taLeftJustify;
}

// ---- title

void TColumnTitleEh::setCaption(const QString &caption) {
    m_caption = caption;
    m_column->changed(false);
}

void TColumnTitleEh::resetCaption() {
    m_caption.reset();
    m_column->changed(false);
}

void TColumnTitleEh::setAlignment(TAlignment alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_column->changed(false);
}

bool TColumnTitleEh::TitleButton() const {
    if (m_titleButton)
        return *m_titleButton;
    return m_column->Grid()->ColumnDefValues().Title().TitleButton();
}

void TColumnTitleEh::setTitleButton(bool on) {
    m_titleButton = on;
    m_column->changed(false);
}

void TColumnTitleEh::resetTitleButton() {
    m_titleButton.reset();
    m_column->changed(false);
}

void TColumnTitleEh::setSortMarker(TSortMarkerEh marker) {
    if (marker == m_sortMarker)
        return;
    m_sortMarker = marker;
    m_column->changed(false);
}

// ---- column

TColumnEh::TColumnEh(TDBGridEh *grid) : m_grid(grid), m_title(this) {}

TColumnEh::~TColumnEh() = default;

// `layout` is true for changes that affect the columns' widths or which of them are shown, and
// false for changes of content or look.
void TColumnEh::changed(bool layout) {
    m_grid->columnsChanged(layout);
}

void TColumnEh::setFieldName(std::string name) {
    if (name == m_fieldName)
        return;
    m_fieldName = std::move(name);
    // Only the default caption follows the field name; a caption set explicitly still wins in
    // Caption().
    m_title.m_defaultCaption = QString::fromStdString(m_fieldName);
    changed(false);
}

TField *TColumnEh::Field() const {
    TDataSet *dataSet = m_grid->ActiveDataSet();
    if (!dataSet || m_fieldName.empty())
        return nullptr;
    return dataSet->FindField(m_fieldName);
}

void TColumnEh::setWidth(int width) {
    // The maximum is applied last and wins over a larger minimum: with limits 100 and 50, a width
    // of 70 becomes 100 and then 50.
    if (m_minWidth > 0)
        width = std::max(width, m_minWidth);
    if (m_maxWidth > 0)
        width = std::min(width, m_maxWidth);
    width = std::max(width, 0);
    if (width == m_width)
        return;
    m_width = width;
    changed(true);
}

void TColumnEh::setMinWidth(int width) {
    m_minWidth = std::max(width, 0);
    // Brings the present width within the new limit. The earlier width is not remembered: 64
    // raised to 100 by a minimum stays 100 when the minimum goes back to 0.
    setWidth(m_width);
}

void TColumnEh::setMaxWidth(int width) {
    m_maxWidth = std::max(width, 0);
    setWidth(m_width);
}

TAlignment TColumnEh::Alignment() const {
    // An assigned alignment is returned before the field is looked at, so the lookup by name can
    // be skipped.
    return alignmentFor(m_alignment ? nullptr : Field());
}

void TColumnEh::setAlignment(TAlignment alignment) {
    m_alignment = alignment;
    changed(false);
}

QColor TColumnEh::Color() const {
    return m_color ? *m_color : m_grid->Color();
}

void TColumnEh::setColor(const QColor &color) {
    m_color = color;
    changed(false);
}

void TColumnEh::setWordWrap(bool on) {
    m_wordWrap = on;
    changed(false);
}

void TColumnEh::setCheckboxes(bool on) {
    m_checkboxes = on;
    changed(false);
}

void TColumnEh::setAutoFitColWidth(bool on) {
    m_autoFit = on;
    changed(true);
}

void TColumnEh::setVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    changed(true);
}

void TColumnEh::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
}

int TColumnEh::Index() const {
    return m_index;
}

void TColumnEh::setIndex(int index) {
    m_grid->Columns().Move(m_index, index);
}

void TColumnEh::setImageList(std::vector<QPixmap> images) {
    m_images = std::move(images);
    changed(false);
}

TColumnEhType TColumnEh::GetColumnType() const {
    // The order of the tests is the precedence: a column with images and check boxes counts as an
    // image column, and a pick list matters only without either.
    if (!m_images.empty())
        return ctKeyImageList;
    if (m_checkboxes)
        return ctCheckboxes;
    if (!m_pickList.Empty())
        return m_keyList.Empty() ? ctPickList : ctKeyPickList;
    return ctCommon;
}

std::string_view TColumnEh::valueText(const Variant &value, TField *field,
                                      char (&digits)[24]) const {
    switch (value.type()) {
        case VarType::Empty:
        case VarType::Null:
            return {};
        case VarType::Text:
            return value.textView();
        case VarType::Integer:
            return FormatInteger(value.asIntUnchecked(), digits, sizeof digits);
        case VarType::Boolean:
            return value.asBoolUnchecked() ? std::string_view("True") : std::string_view("False");
        default:
            // DisplayText reads the field's current record, so `value` must come from the same
            // field and record, and `field` must not be null here.
            m_textBuffer = field->DisplayText();
            return m_textBuffer;
    }
}

void TColumnEh::fillText(QString &out, TField *field) const {
    if (!field) {
        out.resize(0);
        return;
    }
    const Variant value = field->Value();
    char digits[24];
    const std::string_view utf8 = valueText(value, field, digits);
    // With both lists filled, a value without a caption shows as empty text, never as the raw
    // code.
    if (hasPickList()) {
        const int position = pickPosition(utf8);
        if (position >= 0)
            out = m_pickList.QStrings(position);  // shared, not copied
        else
            out.resize(0);
        return;
    }
    AssignUtf8(out, utf8);
}

bool TColumnEh::hasPickList() const {
    return !m_pickList.Empty() && !m_keyList.Empty();
}

int TColumnEh::pickPosition(std::string_view key) const {
    const int position = m_keyList.IndexOf(key);
    // The lists may differ in length. With keys 1, 2, 3 and captions Open, Done, key 2 gives
    // position 1 (Done), while key 3 gives position 2, which has no caption, hence -1.
    return position >= 0 && position < m_pickList.Count() ? position : -1;
}

std::string_view TColumnEh::DisplayTextUtf8(TField *field, Variant &value,
                                            std::string &buffer) const {
    if (!field)
        return {};
    // Stored in the caller's Variant, because the view returned for a text points into it.
    value = field->Value();
    char digits[24];
    const std::string_view utf8 = valueText(value, field, digits);
    if (hasPickList()) {
        const int position = pickPosition(utf8);
        return position >= 0 ? std::string_view(m_pickList.Strings(position)) : std::string_view();
    }
    if (value.type() == VarType::Text)
        return utf8;
    // The text may lie in the local digit array, which ends with this call, or in m_textBuffer,
    // which the next call may overwrite, so it is copied to the caller's buffer.
    buffer.assign(utf8);
    return buffer;
}

TCheckBoxState TColumnEh::checkStateOf(TField *field) const {
    if (!field)
        return cbUnchecked;
    const Variant value = field->Value();
    // A Boolean value or Null in a Boolean field is decided here, and the key list is not
    // consulted.
    if (field->DataType() == ftBoolean) {
        if (value.type() == VarType::Boolean)
            return value.asBoolUnchecked() ? cbChecked : cbUnchecked;
        if (value.isNullOrEmpty())
            return cbGrayed;
    }
    // With keys Y and N, Y is at 0 and checked, N is at 1 and unchecked, and X is greyed. Null is
    // looked up as empty text, before the general Null test below.
    if (!m_keyList.Empty()) {
        char digits[24];
        switch (m_keyList.IndexOf(keyTextOf(value, *field, digits))) {
            case 0:
                return cbChecked;
            case 1:
                return cbUnchecked;
            default:
                return cbGrayed;
        }
    }
    if (value.isNullOrEmpty())
        return cbGrayed;
    try {
        return value.toBool() ? cbChecked : cbUnchecked;
    } catch (const std::exception &) {
        return cbGrayed;  // a value that is no Boolean shows as undecided
    }
}

QString TColumnEh::DisplayText() const {
    TField *field = Field();
    TDataSet *dataSet = m_grid->ActiveDataSet();
    QString text;
    if (field && dataSet && !dataSet->IsEmpty())
        fillText(text, field);
    return text;
}

TCheckBoxState TColumnEh::CheckState() const {
    TDataSet *dataSet = m_grid->ActiveDataSet();
    if (!dataSet || dataSet->IsEmpty())
        return cbUnchecked;
    return checkStateOf(Field());
}

void TColumnEh::FillColCellParams(TColCellParamsEh &params) const {
    // Draw handlers call this for every painted cell: no lookup by name then.
    bool known = false;
    TField *field = m_grid->paintingField(*this, known);
    // `known` separates a column the grid has resolved to no field from one it has not resolved.
    // Only the latter needs the lookup by name.
    fillParams(params, known ? field : Field());
}

// Writes all of the parameters, so a reused object keeps nothing from the previous cell or its
// event handlers. Without a record the text is empty, the box unchecked and the row -1.
void TColumnEh::fillParams(TColCellParamsEh &params, TField *field) const {
    TDataSet *dataSet = m_grid->ActiveDataSet();
    const bool hasRecord = dataSet && !dataSet->IsEmpty();
    if (hasRecord)
        fillText(params.Text, field);
    else
        params.Text.resize(0);
    params.Font.Font = m_grid->font();
    params.Font.Color = m_grid->palette().color(QPalette::Text);
    params.Background = m_color ? *m_color : m_grid->Color();
    params.Alignment = alignmentFor(field);
    params.CheckState = m_checkboxes && hasRecord ? checkStateOf(field) : cbUnchecked;
    params.ReadOnly = m_readOnly || m_grid->ReadOnly();
    params.ImageIndex = -1;
    if (!m_images.empty() && hasRecord && field) {
        char digits[24];
        const Variant value = field->Value();
        // Without keys an integer value is itself the image number, so 3 gives 3; with keys A and
        // B, the value B gives 1. The result is not compared with the number of images here.
        if (m_keyList.Empty()) {
            if (value.type() == VarType::Integer)
                params.ImageIndex = static_cast<int>(value.asIntUnchecked());
        } else if (!value.isNullOrEmpty()) {
            params.ImageIndex = m_keyList.IndexOf(keyTextOf(value, *field, digits));
        }
    }
    params.State = {};
    params.Col = m_index;
    params.Row = hasRecord ? dataSet->RecNo() : -1;
}

void TColumnEh::GetColCellParams(bool editMode, TColCellParamsEh &params) {
    // Has to run after the parameters are filled, since filling would overwrite what the handler
    // changed.
    OnGetCellParams(this, editMode, params);
}
