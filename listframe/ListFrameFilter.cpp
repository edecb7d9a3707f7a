#include <string>
#include <vector>

#include "hostapi/keloLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/FilterDialog.h"
#include "listframe/core/FilterConditions.h"
#include "platform/widgets/DBGridEh.h"

namespace {

TFilterDialogFactory &dialogFactory() {
    static TFilterDialogFactory factory;
    return factory;
}

// Closes the wait form on every path out of the pass.
class TWaitFormGuard {
public:
    explicit TWaitFormGuard(const std::string &text) { ShowWaitForm(text); }
    ~TWaitFormGuard() { CloseWaitForm(); }
    TWaitFormGuard(const TWaitFormGuard &) = delete;
    TWaitFormGuard &operator=(const TWaitFormGuard &) = delete;
};

}  // namespace

void setFilterDialogFactory(TFilterDialogFactory factory) {
    dialogFactory() = std::move(factory);
}

void TBaseListFrame::MatchPickListKeys(TDBGridEh *grid, int column, const std::string &value,
                                       const std::string &opCode, std::string &keys) const {
    keys.clear();
    TColumnEh *col = grid ? grid->Columns()[column] : nullptr;
    if (!col)
        return;
    keys = ::MatchPickListKeys(col->PickList().Items(), col->KeyList().Items(), value, opCode);
}

bool TBaseListFrame::MatchCondition(const std::string &value, const std::string &fieldText,
                                    const std::string &opCode, bool isDate) const {
    return ::MatchCondition(value, fieldText, opCode, isDate);
}

void TBaseListFrame::acFindExecute(QObject * /*sender*/) {
    TDataSet *data = m_dsData->DataSet();
    TDBGridColumnsEh &columns = m_grid->Columns();
    if (!data || !data->Active() || data->IsEmpty() || columns.Count() == 0)
        return;
    const TFilterDialogFactory &factory = dialogFactory();
    std::unique_ptr<TFilterConditionDialog> dialog = factory ? factory() : nullptr;
    if (!dialog)
        return;

    const auto size = static_cast<std::size_t>(columns.Count()) + 1;
    std::vector<int> ColumnMap(size, -1);
    std::vector<std::string> &fieldTypes = dialog->FieldTypes();
    fieldTypes.assign(size, std::string());
    std::size_t offered = 0;
    for (const auto &column : columns) {
        if (!column->Visible() || column->Checkboxes())
            continue;
        const TField *field = data->FindField(column->FieldName());
        if (!field)
            continue;
        ColumnMap[offered] = column->Index();
        fieldTypes[offered] = filterFieldType(field->DataType(), !column->PickList().Empty());
        dialog->addField(column->Title().Caption().toStdString(), column->FieldName());
        ++offered;
    }
    // With no column to offer the rows would have no field to work with: there is nothing to
    // filter by.
    if (offered == 0)
        return;
    dialog->zd1Change();
    if (dialog->ShowModal() != 1)
        return;

    // Every row as the pass tests it; a lookup row's keys are worked out once, not per record.
    std::vector<TFilterRowSpec> rows;
    for (int n = 1; n <= dialog->RowCount(); ++n) {
        const TFilterRowInput input = dialog->row(n);
        TFilterRowSpec spec;
        spec.opCode = input.opCode;
        if (input.fieldIndex < 0 || static_cast<std::size_t>(input.fieldIndex) >= offered) {
            rows.push_back(std::move(spec));  // no field: holds for every record
            continue;
        }
        const auto k = static_cast<std::size_t>(input.fieldIndex);
        TColumnEh *column = columns[ColumnMap[k]];
        spec.field = data->FieldByName(column->FieldName()).Index();
        const std::string &type = fieldTypes[k];
        if (!column->PickList().Empty()) {
            spec.lookup = true;
            spec.matchedKeys = matchingPickListKeys(
                column->PickList().Items(), column->KeyList().Items(), input.text, input.opCode);
        } else if (type == "string") {
            spec.value = input.text;
        } else if (type == "number") {
            spec.value = input.numberText;
        } else {
            spec.value = input.dateText;
            spec.isDate = true;
        }
        rows.push_back(std::move(spec));
    }
    const TConditionFilter filter(std::move(rows));

    data->Last();
    TWaitFormGuard wait("正在努力为您筛选数据，请稍候...");
    {
        // The grid stops following the dataset for the whole pass and repaints once after it.
        TDisableControlsGuard disabled(data);
        // Known before the grid hears of the pass (this goes first), also when the pass fails
        // half-way.
        struct MarkFiltered {
            bool &filtered;
            TDataSet *data;
            std::int64_t before;
            ~MarkFiltered() {
                if (data->RecordCount() < before)
                    filtered = true;
            }
        } mark{m_filtered, data, data->RecordCount()};
        runFilterPass(*data, filter, [](std::int64_t done, std::int64_t total) {
            SetWaitFormProgress(done, total);
        });
    }
    ShowWaitForm("筛选数据成功");
}
