#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the filter command needs of its condition dialog. The dialog itself lives in a layer
// above the list frame, which installs it with setFilterDialogFactory; until then the command
// has no dialog to show and does nothing.
struct TFilterRowInput {
    int fieldIndex = -1;     // the selected entry of the row's field combo
    std::string opCode;      // the operator code (filterOpCode): "0" to "7", or "99" for none
    std::string text;        // the text box
    std::string numberText;  // the number edit's text, in its display format
    std::string dateText;    // the picked date as "yyyy-MM-dd"; empty when its box is cleared
};

class TFilterConditionDialog {
public:
    virtual ~TFilterConditionDialog() = default;

    // The type word ("string", "number", "date") of each entry of the field combos.
    virtual std::vector<std::string> &FieldTypes() = 0;
    // Offers one field in every row's field combo, each combo on its first entry.
    virtual void addField(const std::string &caption, const std::string &fieldName) = 0;
    // Sets up row 1 for its selected field.
    virtual void zd1Change() = 0;
    // mrOK (1) after OK; the conditions have then been remembered.
    virtual int ShowModal() = 0;
    virtual int RowCount() const = 0;
    virtual TFilterRowInput row(int n) const = 0;  // n from 1 to RowCount()
};

using TFilterDialogFactory = std::function<std::unique_ptr<TFilterConditionDialog>()>;

// Installs the dialog every list frame's filter command shows; an empty function removes it.
void setFilterDialogFactory(TFilterDialogFactory factory);
