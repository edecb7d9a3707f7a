#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// The small dialog through which qvlist adds, edits and views an account set.
struct AccountSetForm {
    QString title;
    QString number;  // shown, not edited; empty for a new account set
    QString name;
    QString personInCharge;                  // fzr code
    QList<QPair<QString, QString>> persons;  // code, name: the choices
    QList<QPair<QString, QString>> details;  // further rows shown read-only (view)
    bool readOnly = false;
};

// True when the user confirmed (the form then holds the entered values). Goes through the hook
// when one is installed.
bool RunAccountSetDialog(AccountSetForm &form);

using AccountSetDialogHook = std::function<bool(AccountSetForm &form)>;
// Replaces the dialog (tests, unattended runs); an empty function restores it.
void SetAccountSetDialogHook(AccountSetDialogHook hook);
