#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/Event.h"
#include "platform/widgets/ColCellParams.h"
#include "platform/widgets/ControlTypes.h"
#include "platform/widgets/GridTypes.h"
#include "platform/widgets/StringsEh.h"

class TColumnEh;
class TDBGridEh;

// The title of a column.
class TColumnTitleEh {
public:
    explicit TColumnTitleEh(TColumnEh *column) : m_column(column) {}

    // Until set, the field name.
    const QString &Caption() const { return m_caption ? *m_caption : m_defaultCaption; }
    void setCaption(const QString &caption);
    void resetCaption();
    bool CaptionAssigned() const { return m_caption.has_value(); }
    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);

    // Whether the title acts as a button (pressed look, OnTitleBtnClick). Unless the column sets
    // it, the grid's ColumnDefValues().Title().TitleButton() decides.
    bool TitleButton() const;
    void setTitleButton(bool on);
    void resetTitleButton();  // back to the grid's default
    bool TitleButtonAssigned() const { return m_titleButton.has_value(); }

    TSortMarkerEh SortMarker() const { return m_sortMarker; }
    void setSortMarker(TSortMarkerEh marker);

private:
    friend class TColumnEh;
    TColumnEh *m_column;  // Not owned.
    std::optional<QString> m_caption;
    QString m_defaultCaption;
    TAlignment m_alignment = taLeftJustify;
    std::optional<bool> m_titleButton;
    TSortMarkerEh m_sortMarker = smNoneEh;
};

// One column of a TDBGridEh, owned by the grid's Columns(). Its field is looked up by name in
// the grid's dataset; a name that is no field ("_SerialNO", "_Select") gives a column without
// a field, whose text is empty unless its cell-parameter event writes one.
class TColumnEh {
public:
    TColumnEh(TDBGridEh *grid);
    ~TColumnEh();
    TColumnEh(const TColumnEh &) = delete;
    TColumnEh &operator=(const TColumnEh &) = delete;

    TDBGridEh *Grid() const { return m_grid; }

    const std::string &FieldName() const { return m_fieldName; }
    void setFieldName(std::string name);
    // The field of that name in the grid's open dataset, nullptr when there is none.
    TField *Field() const;

    TColumnTitleEh &Title() { return m_title; }
    const TColumnTitleEh &Title() const { return m_title; }

    // Width in pixels, kept within MinWidth and MaxWidth (0: no limit); changing a limit brings
    // the width back within it.
    int Width() const { return m_width; }
    void setWidth(int width);
    int MinWidth() const { return m_minWidth; }
    void setMinWidth(int width);
    int MaxWidth() const { return m_maxWidth; }
    void setMaxWidth(int width);

    // Cell alignment. Until set, numeric fields are right-aligned and all others left-aligned.
    TAlignment Alignment() const;
    void setAlignment(TAlignment alignment);
    bool AlignmentAssigned() const { return m_alignment.has_value(); }

    // Background of the column's cells; until set, the grid's Color.
    QColor Color() const;
    void setColor(const QColor &color);

    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    bool Checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on);
    // Whether the column shares the spare width when the grid's AutoFitColWidths is on.
    bool AutoFitColWidth() const { return m_autoFit; }
    void setAutoFitColWidth(bool on);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Position in the grid's columns; setting it moves the column (clamped to the valid range).
    int Index() const;
    void setIndex(int index);

    // Stored values and their captions: a value found in the key list is shown as the pick-list
    // caption at the same position (nothing when that position has no caption, or when the
    // value is not in the key list). Key matching ignores the case of Latin letters.
    TStringsEh &KeyList() { return m_keyList; }
    const TStringsEh &KeyList() const { return m_keyList; }
    TStringsEh &PickList() { return m_pickList; }
    const TStringsEh &PickList() const { return m_pickList; }

    // Images for the values: the value's position in the key list picks the image, or without
    // a key list the value itself (an integer) is the image's number.
    const std::vector<QPixmap> &ImageList() const { return m_images; }
    void setImageList(std::vector<QPixmap> images);

    TColumnEhType GetColumnType() const;

    // Text of the column for the dataset's current record: the field's display text, or the
    // pick-list caption of a coded value. Empty without a field or a current record.
    QString DisplayText() const;
    // The same text as UTF-8, for `field` (the column's, looked up once by the caller) at the
    // current record; a view into `value`, `buffer` or the pick list, valid while they are.
    std::string_view DisplayTextUtf8(TField *field, Variant &value, std::string &buffer) const;

    // Check state for the current record: a Boolean field gives its value (Null greyed); another
    // field is compared with the key list (equal to the first key: checked, to the second:
    // unchecked, anything else greyed), or without a key list read as a Boolean (non-zero
    // checked, Null or unreadable greyed). A column without a field is unchecked; its
    // OnGetCellParams decides.
    TCheckBoxState CheckState() const;

    // Fills the parameters from the column for the dataset's current record: text, font (the
    // grid's), background, alignment, check state, read-only, image index, column and record.
    void FillColCellParams(TColCellParamsEh &params) const;
    // Lets the column's OnGetCellParams change them.
    void GetColCellParams(bool editMode, TColCellParamsEh &params);

    // Raised for each cell of the column after the grid's OnGetCellParams.
    TEvent<void(TColumnEh *sender, bool editMode, TColCellParamsEh &params)> OnGetCellParams;

private:
    friend class TDBGridColumnsEh;
    friend class TDBGridEh;
    friend class TColumnTitleEh;
    void changed(bool layout);
    // The painted cell's text straight from the field value, into a reused buffer.
    void fillText(QString &out, TField *field) const;
    // The value's text, before the pick list replaces codes by captions.
    std::string_view valueText(const Variant &value, TField *field, char (&digits)[24]) const;
    // Whether the column shows captions for coded values, and the caption of `key`'s code
    // (-1: none).
    bool hasPickList() const;
    int pickPosition(std::string_view key) const;
    void fillParams(TColCellParamsEh &params, TField *field) const;
    TCheckBoxState checkStateOf(TField *field) const;
    // A value as its key-list item is written: no conversion for texts and integers.
    std::string_view keyTextOf(const Variant &value, const TField &field, char (&digits)[24]) const;
    TAlignment alignmentFor(const TField *field) const;

    TDBGridEh *m_grid;  // Not owned.
    int m_index = 0;    // kept by the collection
    std::string m_fieldName;
    TColumnTitleEh m_title;
    int m_width = 64;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    std::optional<TAlignment> m_alignment;
    std::optional<QColor> m_color;
    bool m_wordWrap = false;
    bool m_checkboxes = false;
    bool m_autoFit = true;
    bool m_visible = true;
    bool m_readOnly = false;
    TStringsEh m_keyList;
    TStringsEh m_pickList;
    std::vector<QPixmap> m_images;
    mutable std::string m_textBuffer;
};
