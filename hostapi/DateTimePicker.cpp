/*
 * A date editor with an optional check box that exchanges OLE dates with its caller. The editor
 * holds only the day; the time of day is kept beside it and joined on again when the date is read.
 * With the check box shown and cleared, DateValue gives null and the editor is disabled.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <cmath>

#include "hostapi/qvControls.h"
#include "platform/data/Exceptions.h"

namespace {

const QDate kOleEpoch(1899, 12, 30);

}  // namespace

TqvfDateTimePicker::TqvfDateTimePicker(QWidget *parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QDateEdit(this)) {
    m_check->setObjectName("CheckBox");
    m_edit->setObjectName("DateEdit");
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat("yyyy-MM-dd");
    // SetDateTime reads these limits back from the editor, so they also bound dates set by code.
    m_edit->setMinimumDate(QDate(100, 1, 1));
    m_edit->setMaximumDate(QDate(9999, 12, 31));
    m_edit->setDate(QDate::currentDate());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    m_check->setChecked(true);
    m_check->hide();
    setFocusProxy(m_edit);
    // As the Windows picker: a cleared check box greys the date out.
    QObject::connect(m_check, &QCheckBox::toggled, this,
                     [this](bool checked) { m_edit->setEnabled(!m_showCheckbox || checked); });
}

void TqvfDateTimePicker::SetDateTime(double oleDate) {
    // This bound comes before the cast to qint64, since converting NaN or a huge double is
    // undefined. It is only coarse: 9999-12-31 is day 2958465, and the exact limits are tested
    // below.
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3.0e6)
        throw EVariantError(QCoreApplication::translate("DateText", "日期超出范围：%1")
                                .arg(QString::fromStdString(std::to_string(oleDate)))
                                .toStdString());
    const double day = std::trunc(oleDate);
    const QDate date = kOleEpoch.addDays(static_cast<qint64>(day));
    if (date < m_edit->minimumDate() || date > m_edit->maximumDate())
        throw EVariantError(QCoreApplication::translate("DateText", "日期超出范围：%1")
                                .arg(QString::fromStdString(std::to_string(oleDate)))
                                .toStdString());
    // Kept as a magnitude: -1.25 gives day -1 and 0.25, and DateTime subtracts it again for days
    // before the epoch. It stays as it is when the user picks another day.
    m_timeOfDay = std::fabs(oleDate - day);
    m_edit->setDate(date);
}

double TqvfDateTimePicker::DateTime() const {
    const auto day = static_cast<double>(kOleEpoch.daysTo(m_edit->date()));
    return day < 0 ? day - m_timeOfDay : day + m_timeOfDay;
}

// A hidden check box never makes the value null, whatever its state.
Variant TqvfDateTimePicker::DateValue() const {
    if (m_showCheckbox && !m_check->isChecked())
        return Variant::null();
    return Variant::fromDate(DateTime());
}

void TqvfDateTimePicker::setShowCheckbox(bool show) {
    m_showCheckbox = show;
    m_check->setVisible(show);
    m_edit->setEnabled(!show || m_check->isChecked());
}

bool TqvfDateTimePicker::Checked() const {
    return m_check->isChecked();
}

void TqvfDateTimePicker::setChecked(bool checked) {
    m_check->setChecked(checked);
    // Set here as well because toggled is emitted only when the state really changes.
    m_edit->setEnabled(!m_showCheckbox || checked);
}
