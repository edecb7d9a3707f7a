/*
 * Converts amounts between doubles and comma-grouped text, and keeps a line edit in that format
 * while the user types. The edit stores no number: its text is the only state, Value parses it and
 * setValue writes it. Each user edit goes through reformat, which regroups without filling
 * decimals; losing the focus parses and formats once more, which does fill them.
 */
#include "platform/widgets/CurrencyEdit.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {

constexpr int kMaxLength = 21;

// Takes bare digits without sign or decimals. A comma goes in where the digits left are a multiple
// of three: "1234567" gets one with 6 left and one with 3 left. The test on i keeps "123" from
// starting with a comma.
QString grouped(const QString &digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

}  // namespace

QString FormatCurrency(double value) {
    if (!std::isfinite(value))
        value = 0;
    // Rounded to cents first, so -0.004 shows as "0.00" and not as "-0.00".
    const double cents = std::round(value * 100.0);
    // -0.4 rounds to minus zero, which is not below 0, and fabs then drops its sign.
    const bool negative = cents < 0;
    const QString plain = QString::number(std::fabs(cents) / 100.0, 'f', 2);
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    return (negative ? QStringLiteral("-") : QString()) + grouped(plain.left(dot)) + plain.mid(dot);
}

bool ParseCurrency(const QString &text, double &value) {
    // Either full groups or plain digits: "1,234" and "1234" match, "12,34" does not.
    static const QRegularExpression kNumber(
        QStringLiteral("^\\s*([-+]?)((?:\\d{1,3}(?:,\\d{3})+)|\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = kNumber.match(text);
    // Every part of the pattern is optional, so "-" and "." match too and are refused here for
    // having no digit.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    QString plain = m.captured(1) + m.captured(2).remove(QLatin1Char(','));
    // ".5" leaves nothing before the point and "-.5" only the sign; a zero makes them "0.5" and
    // "-0.5".
    if (plain.isEmpty() || plain == QLatin1String("-") || plain == QLatin1String("+"))
        plain += QLatin1Char('0');
    if (!m.captured(3).isEmpty())
        plain += QLatin1Char('.') + m.captured(3);
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    // Written only on success, so a caller's default survives a failed parse.
    value = number;
    return true;
}

TCurrencyEdit::TCurrencyEdit(QWidget *parent) : QLineEdit(parent) {
    setMaxLength(kMaxLength);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9,]*(\\.[0-9]*)?")), this));
    setText(FormatCurrency(0));
    // textEdited comes from user edits and not from setText, so reformat can set the text without
    // calling itself.
    connect(this, &QLineEdit::textEdited, this, &TCurrencyEdit::reformat);
}

double TCurrencyEdit::Value() const {
    double value = 0;
    return ParseCurrency(text(), value) ? value : 0.0;
}

void TCurrencyEdit::setValue(double value) {
    setText(FormatCurrency(value));
}

void TCurrencyEdit::focusOutEvent(QFocusEvent *event) {
    setValue(Value());
    QLineEdit::focusOutEvent(event);
}

void TCurrencyEdit::reformat(const QString &typed) {
    // Keep the cursor behind the same digit: count what stands before it, commas aside.
    int significant = 0;
    for (qsizetype i = 0; i < cursorPosition() && i < typed.size(); ++i)
        significant += typed[i] != QLatin1Char(',');

    const bool negative = typed.startsWith(QLatin1Char('-'));
    QString body = typed.mid(negative ? 1 : 0);
    body.remove(QLatin1Char(','));
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? body : body.left(dot);
    // Drops leading zeros but leaves one digit, so "007" becomes "7" and "0.5" keeps its zero.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
        significant = std::max(0, significant - 1);
    }
    QString text = (negative ? QStringLiteral("-") : QString()) + grouped(whole);
    if (dot >= 0)
        text += QLatin1Char('.') + body.mid(dot + 1).left(2);
    text.truncate(kMaxLength);

    qsizetype cursor = 0;
    // With "1234" typed and the cursor at its end, four characters count, and the walk through
    // "1,234" stops at 5. The position is applied after setText, which moves the cursor to the
    // end.
    for (int seen = 0; cursor < text.size() && seen < significant; ++cursor)
        seen += text[cursor] != QLatin1Char(',');
    setText(text);
    setCursorPosition(static_cast<int>(cursor));
}
