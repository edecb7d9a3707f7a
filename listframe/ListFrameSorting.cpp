/*
 * Sorts the list by a clicked column title and tells a reload which sort to use. The sort is held
 * twice, as the dataset's sort string and as the markers on the grid's titles, and SortGridByField
 * sets both. The next click reads its direction from the markers, so they must match the string.
 */
#include "listframe/BaseListFrame.h"
#include "listframe/GridSorting.h"
#include "listframe/MouseCaptureGuard.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/AsciiFold.h"
#include "platform/widgets/DBGridEh.h"

void SortGridByField(TDBGridEh *grid, std::string_view fieldName) {
    if (!grid || fieldName.empty())
        return;
    TDataSource *source = grid->DataSource();
    auto *data = dynamic_cast<TADODataSet *>(source ? source->DataSet() : nullptr);
    if (!data || !data->Active())
        return;

    // A click on the sorted column reverses it, while another column takes over the direction in
    // use. With Name marked smUpEh, clicking Name gives " DESC" and clicking Date sorts Date "
    // ASC". With several markers the last column's counts.
    std::string_view direction = " ASC";
    for (const auto &column : grid->Columns()) {
        TSortMarkerEh marker = column->Title().SortMarker();
        if (marker == smNoneEh)
            continue;
        if (equalsIgnoringAsciiCase(column->FieldName(), fieldName))
            marker = marker == smUpEh ? smDownEh : smUpEh;
        direction = marker == smUpEh ? " ASC" : " DESC";
    }

    std::string sort(fieldName);
    sort += direction;
    data->setSort(sort);

    const TSortMarkerEh marker = direction == " DESC" ? smDownEh : smUpEh;
    for (const auto &column : grid->Columns())
        column->Title().setSortMarker(
            equalsIgnoringAsciiCase(column->FieldName(), fieldName) ? marker : smNoneEh);
}

void TBaseListFrame::DBGridEh1TitleBtnClick(TDBGridEh *sender, int /*acol*/, TColumnEh *column) {
    TMouseCaptureGuard capture(this);
    // The frame's own columns ("_Select", "_SerialNO") have no field to sort by.
    if (!column || !column->Field())
        return;
    // Sorting changes the order of the records, so the current one is found again by its key.
    const Variant key = GetNodeID();
    SortGridByField(sender ? sender : column->Grid(), column->FieldName());
    if (!key.isNull())
        dsData()->DataSet()->Locate(LookField(), key, TLocateOptions{true, false});
    saveLayoutQuietly();
}

std::string TBaseListFrame::ReloadSort() {
    if (!m_sortEnabled)
        return {};
    if (m_savedSort.empty()) {
        const auto *ado = dynamic_cast<TADODataSet *>(m_dsData->DataSet());
        return ado ? ado->Sort() : std::string();
    }
    // A sort restored from the settings file, to be applied once rows arrive, as
    // applySavedSort will write it.
    const auto blank = m_savedSort.find(' ');
    // "Name DESC" splits into "Name" and "DESC". "Name" alone has no direction and gives an empty
    // result, as does "Name desc", because the comparison is case-sensitive.
    const std::string field = m_savedSort.substr(0, blank);
    const std::string direction = blank == std::string::npos ? "" : m_savedSort.substr(blank + 1);
    if (!FindColumn(field, false) || (direction != "ASC" && direction != "DESC"))
        return {};
    return field + " " + direction;
}
