#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialogs/BaseDialogForm.h"
#include "listframe/FilterDialog.h"

class QFrame;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class TqvComboBoxValue;
class TqvfDateTimePicker;

namespace Ui {
class SelectForm;
}

// The filter-condition dialog "筛选条件设置": up to ten rows of field, operator and value, whose
// operators and value editor follow the type of the chosen field. The conditions confirmed
// with OK are remembered in section "LastSelect" of the host's settings file (IniFilename)
// and offered again at the next opening, in any list; without that file nothing is remembered.
//
// The rows' controls are reached by name: "zd", "tj", "Edit", "cEdit", "dEdit" and the row
// number 1 to 10.
class TSelectForm : public TBaseDialogForm, public TFilterConditionDialog {
    Q_OBJECT
public:
    explicit TSelectForm(QWidget *parent = nullptr);
    ~TSelectForm() override;

    QFrame *PanelMiddle() const;
    QPushButton *ToolButton1() const;
    TqvComboBoxValue *zd(int n) const;  // nullptr outside 1..10, as for the others
    TqvComboBoxValue *tj(int n) const;
    QLineEdit *Edit(int n) const;
    TCurrencyEdit *cEdit(int n) const;
    TqvfDateTimePicker *dEdit(int n) const;

    int RowCount() const override { return m_rowCount; }
    std::vector<std::string> &FieldTypes() override { return m_fieldTypes; }

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void ToolButton1Click(QObject *sender);
    void BBtnOKClick(QObject *sender);
    // The field combos' change handlers: each sets up its row.
    void zdChange(int n);
    void zd1Change() override { zdChange(1); }

    // Sets up row N (decimal text) for the type of its selected field: its operators, "等于"
    // selected, and the editor of that type shown. A date row starts on the business date.
    void ApplyRowFieldType(const std::string &n);

    // The filter command's view of the dialog.
    void addField(const std::string &caption, const std::string &fieldName) override;
    int ShowModal() override { return TBaseDialogForm::ShowModal(); }
    TFilterRowInput row(int n) const override;

private:
    template <typename T>
    T *rowControl(const char *prefix, int n) const;
    void growByOneRow();
    std::string fieldTypeOf(int n) const;

    std::unique_ptr<Ui::SelectForm> m_ui;
    QFrame *m_panel = nullptr;  // Owned by the form.
    int m_rowCount = 1;
    std::vector<std::string> m_fieldTypes;
};

// Makes TSelectForm the dialog of every list frame's filter command.
void RegisterSelectForm();
