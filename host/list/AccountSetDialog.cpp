/*
 * Shows one form for adding, editing and viewing an account set, or passes it to an installed hook
 * instead. The dialog is filled from the AccountSetForm, and the entered name and person are
 * written back only after the user confirms an editable form. Cancelling or viewing leaves the
 * form as it was.
 */
#include "host/list/AccountSetDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

AccountSetDialogHook &hook() {
    // Constructed on first use, so a hook can be set even while other static objects are still
    // being initialised.
    static AccountSetDialogHook instance;
    return instance;
}

bool runDialog(AccountSetForm &form) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("AccountSetDialog"));
    dialog.setWindowTitle(form.title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *rows = new QFormLayout;
    if (!form.number.isEmpty())
        rows->addRow(QCoreApplication::translate("AccountSetDialog", "账套号："),
                     new QLabel(form.number));
    auto *name = new QLineEdit(form.name);
    name->setObjectName(QStringLiteral("name"));
    name->setMaxLength(200);
    name->setMinimumWidth(320);  // account-set names run to some 30 characters
    name->setReadOnly(form.readOnly);
    rows->addRow(QCoreApplication::translate("AccountSetDialog", "账套名称："), name);
    auto *person = new QComboBox;
    person->setObjectName(QStringLiteral("person"));
    // The caption is what the user sees; the code travels as item data and is what gets read back.
    for (const auto &[code, caption] : form.persons)
        person->addItem(caption, code);
    // findData gives -1 for a code that is not among the choices; max turns this into 0, the first
    // choice, so the box does not open blank.
    person->setCurrentIndex(std::max(0, person->findData(form.personInCharge)));
    person->setEnabled(!form.readOnly);
    rows->addRow(QCoreApplication::translate("AccountSetDialog", "负责人："), person);
    for (const auto &[label, value] : form.details)
        rows->addRow(label + QCoreApplication::translate("AccountSetDialog", "："),
                     new QLabel(value));
    layout->addLayout(rows);

    // The buttons differ by mode, so each lookup below may return null and is tested. Close has
    // the reject role and therefore ends the dialog as not accepted.
    auto *buttons = new QDialogButtonBox(
        form.readOnly ? QDialogButtonBox::Close : QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok)) {
        ok->setText(QCoreApplication::translate("AccountSetDialog", "确定"));
        // An account set needs a name.
        auto update = [ok, name] { ok->setEnabled(!name->text().trimmed().isEmpty()); };
        QObject::connect(name, &QLineEdit::textChanged, ok, update);
        // The preset name was entered before the connection existed, so the button's first state
        // has to be set by hand: a new account set starts with it disabled.
        update();
    }
    if (QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel))
        cancel->setText(QCoreApplication::translate("AccountSetDialog", "取消"));
    if (QPushButton *close = buttons->button(QDialogButtonBox::Close))
        close->setText(QCoreApplication::translate("AccountSetDialog", "关闭"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || form.readOnly)
        return false;
    // Trimmed as in the button's check, so a name of " A " is stored as "A".
    form.name = name->text().trimmed();
    form.personInCharge = person->currentData().toString();
    return true;
}

}  // namespace

void SetAccountSetDialogHook(AccountSetDialogHook h) {
    hook() = std::move(h);
}

bool RunAccountSetDialog(AccountSetForm &form) {
    if (hook())
        return hook()(form);
    return runDialog(form);
}
