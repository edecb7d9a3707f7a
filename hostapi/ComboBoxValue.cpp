/*
 * Fills a combo box whose items pair a visible caption with a hidden value kept in the item's user
 * data. Callers select and read by value, while the user sees only captions. Values belong to
 * items by position, so setValues needs the items added first.
 */
#include "hostapi/qvControls.h"

namespace {

constexpr int kValueRole = Qt::UserRole;

}  // namespace

TqvComboBoxValue::TqvComboBoxValue(QWidget *parent) : QComboBox(parent) {
    setMaxVisibleItems(16);
}

void TqvComboBoxValue::AddItemValue(const std::string &caption, const std::string &value) {
    addItem(QString::fromStdString(caption), QString::fromStdString(value));
}

std::vector<std::string> TqvComboBoxValue::Items() const {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        out.push_back(itemText(i).toStdString());
    return out;
}

std::vector<std::string> TqvComboBoxValue::Values() const {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        out.push_back(itemData(i, kValueRole).toString().toStdString());
    return out;
}

// Matches by index: with three items and values {"a", "b"}, the third item's value is cleared and
// reads back as an empty string. Surplus values are ignored.
void TqvComboBoxValue::setValues(const std::vector<std::string> &values) {
    for (int i = 0; i < count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        setItemData(i, at < values.size() ? QString::fromStdString(values[at]) : QString(),
                    kValueRole);
    }
}

std::string TqvComboBoxValue::Value() const {
    const int index = currentIndex();
    return index < 0 ? std::string() : itemData(index, kValueRole).toString().toStdString();
}

// The first item with an equal value wins. Without a match the selection is cleared, and Value
// then returns an empty string.
void TqvComboBoxValue::setValue(const std::string &value) {
    const QString wanted = QString::fromStdString(value);
    for (int i = 0; i < count(); ++i) {
        if (itemData(i, kValueRole).toString() == wanted) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}
