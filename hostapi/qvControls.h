#pragma once

// The host's value controls: a combo box whose items carry values, and a date picker with an
// optional check box. Texts are UTF-8.

#include <QComboBox>
#include <QWidget>
#include <string>
#include <vector>

#include "hostapi/qvLib.h"

class QCheckBox;
class QDateEdit;

// A drop-down list of captions (Items) with a value per item (Values, parallel to Items).
class QV_LIB_EXPORT TqvComboBoxValue : public QComboBox {
public:
    explicit TqvComboBoxValue(QWidget *parent = nullptr);

    void AddItemValue(const std::string &caption, const std::string &value);

    std::vector<std::string> Items() const;
    // Values of the items in order; an item without a value has "".
    std::vector<std::string> Values() const;
    // Pairs values with the items in order (as a form description gives them); values beyond
    // the items are dropped, items beyond the values get "".
    void setValues(const std::vector<std::string> &values);

    // The selected item's value; "" when nothing is selected.
    std::string Value() const;
    // Selects the first item with that value; a value no item has leaves nothing selected.
    void setValue(const std::string &value);

    int ItemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }
    void Clear() { clear(); }
};

// A date edit with a drop-down calendar and an optional check box in front of it. The date is
// an OLE date; its time of day is kept as given while the day is picked.
class QV_LIB_EXPORT TqvfDateTimePicker : public QWidget {
public:
    explicit TqvfDateTimePicker(QWidget *parent = nullptr);

    void SetDateTime(double oleDate);  // raises EVariantError for a date out of range
    double DateTime() const;
    // The date as a Variant (a date); Null while the check box is shown and cleared.
    Variant DateValue() const;

    bool ShowCheckbox() const { return m_showCheckbox; }
    void setShowCheckbox(bool show);
    bool Checked() const;
    void setChecked(bool checked);

    QDateEdit *dateEdit() const { return m_edit; }
    QCheckBox *checkBox() const { return m_check; }

private:
    QCheckBox *m_check;  // Owned by this widget.
    QDateEdit *m_edit;   // Owned by this widget.
    bool m_showCheckbox = false;
    double m_timeOfDay = 0;  // kept apart so picking a day does not drop it
};
