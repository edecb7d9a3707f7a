/*
 * Puts the chosen rows on the clipboard in two forms at once, plain text and an HTML table, so a
 * paste can use whichever suits the target. RowsToCopy turns the selected keys into 1-based record
 * numbers in dataset order, and acCopyRowsExecute reads those records one at a time through a
 * TGridTable. Titles and rows come from the same table, so both forms have the same columns.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/GridTable.h"
#include "listframe/ScreenCursorGuard.h"
#include "platform/data/Recordset.h"
#include "platform/widgets/DBGridEh.h"

std::vector<std::int64_t> TBaseListFrame::RowsToCopy() const {
    std::vector<std::int64_t> rows;
    TDataSet *dataSet = m_dsData->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return rows;
    // With nothing picked, the current record stands in, so the command still has one row to copy.
    if (!MultiSelect() || m_selectedNodes->Count() == 0) {
        rows.push_back(dataSet->RecNo());
        return rows;
    }
    // The selection holds keys in the order they were picked; the grid's order is its
    // records', so walk them until every selected key is found.
    const auto wanted = static_cast<std::size_t>(m_selectedNodes->Count());
    // The clone moves on a cursor of its own, so the walk leaves the grid's current record alone.
    if (const RecordsetPtr clone = keyClone()) {
        std::int64_t recNo = 1;
        // Keys picked for record 5 and then record 2 give rows {2, 5}, and the walk ends once
        // record 5 is found. A key that matches no record is left out, after a walk to the end.
        for (clone->MoveFirst(); !clone->EOF_() && rows.size() < wanted;
             clone->MoveNext(), ++recNo) {
            if (m_selectedNodes->IndexOf(ReadNodeID(nullptr, clone.get())) >= 0)
                rows.push_back(recNo);
        }
        return rows;
    }
    const std::int64_t count = dataSet->RecordCount();
    for (std::int64_t recNo = 1; recNo <= count && rows.size() < wanted; ++recNo) {
        // Without a clone, each record is made active just long enough to read its key.
        const TActiveRecordScope scope(*dataSet, recNo);
        if (m_selectedNodes->IndexOf(ReadNodeID(dataSet, nullptr)) >= 0)
            rows.push_back(recNo);
    }
    return rows;
}

void TBaseListFrame::acCopyRowsExecute(QObject * /*sender*/) {
    const TScreenCursorGuard cursor;
    const std::vector<std::int64_t> rows = RowsToCopy();
    // Returning here leaves the clipboard's present content as it was.
    if (rows.empty())
        return;
    TGridTable table(m_grid);
    const std::vector<ExportColumn> &columns = table.columns();
    std::string tsv;
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body><table>\n";
    std::vector<std::string_view> texts;
    std::vector<ExportCell> cells;
    for (const ExportColumn &column : columns) {
        texts.emplace_back(column.title);
        cells.push_back({ExportCellKind::Text, 0, column.title});
    }
    AppendTsvRow(tsv, texts);
    AppendHtmlRow(html, cells, true);
    for (const std::int64_t recNo : rows) {
        table.fill(recNo, cells);
        // The views point at texts that the next fill overwrites, so both forms of a row must be
        // appended within this pass.
        texts.clear();
        for (const ExportCell &cell : cells)
            texts.push_back(cell.text);
        AppendTsvRow(tsv, texts);
        AppendHtmlRow(html, cells, false);
    }
    html += "</table></body></html>\n";
    auto *data = new QMimeData;
    data->setText(QString::fromStdString(tsv));
    data->setHtml(QString::fromStdString(html));
    QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
}
