#include "dialogs/SelectForm.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "context/qvPubUtils.h"
#include "hostapi/qvControls.h"
#include "hostapi/qvIniFile.h"
#include "listframe/core/FilterConditions.h"
#include "platform/data/Exceptions.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/EventGuard.h"
#include "ui_SelectForm.h"

namespace {

constexpr int kMaxRows = 10;
constexpr int kRowPitch = 30;
const char *const kSection = "LastSelect";

// The general floating-point text: up to 15 significant digits, "1E20" for large values.
std::string floatToText(double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string text = buf;
    const auto e = text.find('E');
    if (e == std::string::npos)
        return text;
    std::string exponent = text.substr(e + 1);
    const bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-'))
        exponent.erase(0, 1);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

void addOperator(TqvComboBoxValue *combo, const TFilterOperator &op) {
    combo->AddItemValue(op.caption, filterOpCode(op.op));
}

bool textToFloat(const std::string &text, double &value) {
    const char *first = text.data();
    const char *last = text.data() + text.size();
    while (first != last && *first == ' ')
        ++first;
    while (last != first && last[-1] == ' ')
        --last;
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    return first != last && ec == std::errc() && end == last && std::isfinite(value);
}

// The business date for a fresh date row; the local day when even that cannot be had.
double businessDate() {
    try {
        return GetBusinessDate();
    } catch (const std::exception &) {
        return std::floor(static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
    }
}

// The decimal row numbers N of the "FieldName"N keys in the section, ascending, up to `count`:
// the only entries a restore can use, so a huge or hostile "iCount" costs nothing.
std::vector<int> savedRowNumbers(const TqvIniFile &ini, std::int32_t count) {
    std::vector<int> numbers;
    static const std::string kPrefix = "fieldname";
    for (const std::string &key : ini.ReadSection(kSection)) {
        if (key.size() <= kPrefix.size() || key.size() > kPrefix.size() + 10)
            continue;
        bool prefix = true;
        for (std::size_t i = 0; i < kPrefix.size() && prefix; ++i)
            prefix = (key[i] | 0x20) == kPrefix[i];
        const char *first = key.data() + kPrefix.size();
        const char *last = key.data() + key.size();
        int n = 0;
        const auto [end, ec] = std::from_chars(first, last, n);
        // "FieldName07" is not the key the row number 7 is written under.
        if (!prefix || ec != std::errc() || end != last || *first == '0' || n < 1 || n > count)
            continue;
        numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Whether the list's delimited text would quote the name (a blank, a control character, a
// comma or a double quote in it).
bool needsQuoting(const std::string &name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"')
            return true;
    }
    return false;
}

}  // namespace

TSelectForm::TSelectForm(QWidget *parent)
    : TBaseDialogForm(parent, DeferCreate{}), m_ui(std::make_unique<Ui::SelectForm>()) {
    m_panel = new QFrame;
    m_ui->setupUi(m_panel);
    setClientPanel(m_panel);
    setWindowTitle(QStringLiteral("筛选条件设置"));
    // "MS Sans Serif" at 11 pixels for the form; the row controls use SimSun at 12.
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);
    QFont rowFont(QStringLiteral("SimSun"));
    rowFont.setPixelSize(12);
    setPosition(poScreenCenter);
    setClientSize(397, 223);
    setFooterButtonLeft(BBtnOK(), 186, 397);
    setFooterButtonLeft(BBtnCancel(), 290, 397);
    setModalResult(BBtnOK(), mrOK);
    LabelDesc()->setText(QString());

    for (int n = 1; n <= kMaxRows; ++n) {
        for (TqvComboBoxValue *combo : {zd(n), tj(n)}) {
            combo->setFont(rowFont);
            combo->setMaxVisibleItems(16);
        }
        cEdit(n)->setFont(rowFont);
        dEdit(n)->setFont(rowFont);
        // The design's operator lists; every row set-up replaces them.
        const int operators = n == 1 ? 8 : 6;
        for (int i = 0; i < operators; ++i)
            addOperator(tj(n), kFilterOperators[i]);
        connect(zd(n), &QComboBox::activated, this,
                [this, n](int) { GuardEvent([this, n] { zdChange(n); }); });
    }
    connect(ToolButton1(), &QPushButton::clicked, this,
            [this] { GuardEvent([this] { ToolButton1Click(ToolButton1()); }); });
    connect(BBtnOK(), &QPushButton::clicked, this,
            [this] { GuardEvent([this] { BBtnOKClick(BBtnOK()); }); });

    OnCreate = {this, &TSelectForm::FormCreate};
    OnShow = {this, &TSelectForm::FormShow};
    FormCreate(this);
}

TSelectForm::~TSelectForm() = default;

QFrame *TSelectForm::PanelMiddle() const {
    return m_panel;
}

QPushButton *TSelectForm::ToolButton1() const {
    return m_ui->ToolButton1;
}

template <typename T>
T *TSelectForm::rowControl(const char *prefix, int n) const {
    if (n < 1 || n > kMaxRows)
        return nullptr;
    return m_panel->findChild<T *>(QString::fromLatin1(prefix) + QString::number(n),
                                   Qt::FindDirectChildrenOnly);
}

TqvComboBoxValue *TSelectForm::zd(int n) const {
    return rowControl<TqvComboBoxValue>("zd", n);
}
TqvComboBoxValue *TSelectForm::tj(int n) const {
    return rowControl<TqvComboBoxValue>("tj", n);
}
QLineEdit *TSelectForm::Edit(int n) const {
    return rowControl<QLineEdit>("Edit", n);
}
TCurrencyEdit *TSelectForm::cEdit(int n) const {
    return rowControl<TCurrencyEdit>("cEdit", n);
}
TqvfDateTimePicker *TSelectForm::dEdit(int n) const {
    return rowControl<TqvfDateTimePicker>("dEdit", n);
}

void TSelectForm::FormCreate(QObject *sender) {
    TBaseDialogForm::FormCreate(sender);
    PanelHead()->hide();
    m_rowCount = 1;
    setOuterHeight(150);
}

std::string TSelectForm::fieldTypeOf(int n) const {
    const int index = zd(n) ? zd(n)->currentIndex() : -1;
    // Without a selected field the row can only take text.
    if (index < 0 || static_cast<std::size_t>(index) >= m_fieldTypes.size())
        return "string";
    return m_fieldTypes[static_cast<std::size_t>(index)];
}

void TSelectForm::ApplyRowFieldType(const std::string &text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || !zd(n))
        return;
    const std::string type = fieldTypeOf(n);
    TqvComboBoxValue *ops = tj(n);
    ops->Clear();
    ops->AddItemValue("", filterOpCode(TFilterOp::None));
    const TFilterOperand operand =
        type == "string" ? TFilterOperand::Text : TFilterOperand::Ordered;
    for (const TFilterOperator &op : kFilterOperators) {
        if (op.operand == TFilterOperand::Any || op.operand == operand)
            addOperator(ops, op);
    }
    ops->setItemIndex(1);

    Edit(n)->setVisible(type == "string");
    cEdit(n)->setVisible(type == "number");
    const bool date = type != "string" && type != "number";
    dEdit(n)->setVisible(date);
    if (date) {
        try {
            dEdit(n)->SetDateTime(businessDate());
        } catch (const EVariantError &) {
            // A business date the picker cannot show: it keeps its own date.
        }
        dEdit(n)->setShowCheckbox(true);
        dEdit(n)->setChecked(true);
    }
}

void TSelectForm::zdChange(int n) {
    ApplyRowFieldType(std::to_string(n));
}

void TSelectForm::growByOneRow() {
    setOuterHeight(OuterHeight() + kRowPitch);
    move(x(), y() - kRowPitch / 2);
}

void TSelectForm::ToolButton1Click(QObject * /*sender*/) {
    if (m_rowCount >= kMaxRows)
        return;
    ++m_rowCount;
    const int n = m_rowCount;
    zd(n)->show();
    tj(n)->show();
    Edit(n)->show();
    ApplyRowFieldType(std::to_string(n));
    growByOneRow();
    if (m_rowCount == kMaxRows)
        ToolButton1()->setEnabled(false);
}

void TSelectForm::FormShow(QObject *sender) {
    TBaseDialogForm::FormShow(sender);
    const TqvIniFile ini(IniFilename());
    if (!ini.FileExists())
        return;
    const std::int32_t count = ini.ReadInteger(kSection, "iCount", 0);
    if (count <= 0)
        return;
    // A saved field counts when the list offers it. A name its delimited text would quote is
    // never taken: the original looked for ",name," in that text, where such a name stands in
    // quotes (and where "a,b" would even have matched the two fields a and b).
    const std::vector<std::string> offered = zd(1)->Values();
    auto known = [&offered](const std::string &name) {
        return !name.empty() && !needsQuoting(name) &&
               std::find(offered.begin(), offered.end(), name) != offered.end();
    };
    int next = 1;
    for (const int i : savedRowNumbers(ini, count)) {
        const std::string index = std::to_string(i);
        const std::string name = ini.ReadString(kSection, "FieldName" + index, "");
        if (!known(name))
            continue;
        if (next > kMaxRows)
            break;
        m_rowCount = next++;
        const int n = m_rowCount;
        zd(n)->show();
        tj(n)->show();
        Edit(n)->show();
        zd(n)->setValue(name);
        ApplyRowFieldType(std::to_string(n));
        tj(n)->setValue(ini.ReadString(kSection, "FieldTJ" + index, "0"));
        const std::string value = ini.ReadString(kSection, "FieldValue" + index, "");
        if (!Edit(n)->isHidden()) {
            Edit(n)->setText(QString::fromStdString(value));
        } else if (!cEdit(n)->isHidden()) {
            double number = 0;
            cEdit(n)->setValue(textToFloat(value, number) ? number : 0.0);
        } else if (!dEdit(n)->isHidden()) {
            try {
                dEdit(n)->SetDateTime(qvStrToDateTime(value, businessDate()));
            } catch (const std::exception &) {
                // An unreadable date: the picker keeps the business date.
            }
        }
        growByOneRow();
    }
    if (m_rowCount == kMaxRows)
        ToolButton1()->setEnabled(false);
}

void TSelectForm::BBtnOKClick(QObject * /*sender*/) {
    TqvIniFile ini(IniFilename());
    if (!ini.FileExists())
        return;
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back("iCount", std::to_string(m_rowCount));
    for (int n = 1; n <= m_rowCount; ++n) {
        const std::string index = std::to_string(n);
        entries.emplace_back("FieldName" + index, zd(n)->Value());
        entries.emplace_back("FieldTJ" + index, tj(n)->Value());
        if (!Edit(n)->isHidden())
            entries.emplace_back("FieldValue" + index, Edit(n)->text().toStdString());
        else if (!cEdit(n)->isHidden())
            entries.emplace_back("FieldValue" + index, floatToText(cEdit(n)->Value()));
        else if (!dEdit(n)->isHidden())
            entries.emplace_back("FieldValue" + index, qvDateToStr(dEdit(n)->DateTime()));
    }
    // One save for all rows: a full disk or a failed write leaves the old file whole, and the
    // dialog still closes with OK, so the filter runs; only the memory is not updated.
    try {
        ini.WriteStrings(kSection, entries);
    } catch (const std::exception &error) {
        qvMsgBox(std::string("筛选条件未能保存：") + error.what(), "筛选条件设置", 48);
    }
}

void TSelectForm::addField(const std::string &caption, const std::string &fieldName) {
    for (int n = 1; n <= kMaxRows; ++n) {
        zd(n)->AddItemValue(caption, fieldName);
        zd(n)->setItemIndex(0);
    }
}

TFilterRowInput TSelectForm::row(int n) const {
    TFilterRowInput row;
    if (!zd(n))
        return row;
    row.fieldIndex = zd(n)->currentIndex();
    row.opCode = tj(n)->Value();
    row.text = Edit(n)->text().toStdString();
    row.numberText = cEdit(n)->DisplayText().toStdString();
    const TqvfDateTimePicker *picker = dEdit(n);
    if (!picker->ShowCheckbox() || picker->Checked())
        row.dateText = qvDateToStr(picker->DateTime());
    return row;
}

void RegisterSelectForm() {
    setFilterDialogFactory([] { return std::make_unique<TSelectForm>(); });
}
