#pragma once

#include <QLineEdit>
#include <QString>

// The text of a number in the display format ",0.00;-,0.00": thousands grouped with ",", two
// decimals, "-" in front of a negative value ("1,234.50", "-0.25", "0.00").
QString FormatCurrency(double value);

// Reads a number as the edit shows or a user types it: optional sign, digits with or without
// "," groups, an optional "." with decimals. False for anything else (empty text included).
bool ParseCurrency(const QString &text, double &value);

// A numeric edit for amounts. Its text always stands in the display format: while the user
// types, the integer part is regrouped at once (at most two decimals are kept), and when the
// edit loses the focus or the value is set, the decimals are filled to two. It accepts digits,
// one "." and a leading "-", at most MaxLength (21) characters.
class TCurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);

    double Value() const;  // 0 for an empty or unreadable text
    void setValue(double value);
    // The value in the display format, whatever the user is in the middle of typing.
    QString DisplayText() const { return FormatCurrency(Value()); }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void reformat(const QString &typed);
};
