/*
 * Exports the list's grid to a file, with or without user interface. The user's command picks a
 * path through the installed chooser or the save dialog and then runs ExportToFile, which needs no
 * dialog itself. The path's extension alone decides the format. Progress calls travel back from
 * the export to the dialog, and their return value carries the user's cancel the other way.
 */
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>

#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/ExportFileDialog.h"
#include "listframe/GridTable.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/DBGridEh.h"

namespace {

TExportPathChooser &pathChooser() {
    static TExportPathChooser chooser;
    return chooser;
}

QString askPath(QWidget *parent, const QString &suggested) {
    if (pathChooser())
        return pathChooser()(parent, suggested);
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("导出"), suggested,
        QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件（UTF-8） (*.csv)"), &filter);
    // An extension that is already an export format wins over the chosen filter. A bare "report"
    // gets .csv or .xlsx from the filter.
    if (!path.isEmpty() && !ExportFormatOfPath(path.toStdString()))
        path += filter.contains(QLatin1String("*.csv")) ? QStringLiteral(".csv")
                                                        : QStringLiteral(".xlsx");
    return path;
}

}  // namespace

void SetExportPathChooser(TExportPathChooser chooser) {
    pathChooser() = std::move(chooser);
}

void TBaseListFrame::acTableUpdate(QObject *sender) {
    const TDataSet *dataSet = m_dsData->DataSet();
    if (auto *action = qobject_cast<TAction *>(sender))
        action->setEnabled(dataSet && dataSet->Active() && !dataSet->IsEmpty());
}

ExportResult TBaseListFrame::ExportToFile(const QString &path, const ExportProgress &progress) {
    const std::string file = path.toStdString();
    const std::optional<ExportFormat> format = ExportFormatOfPath(file);
    if (!format) {
        ExportResult result;
        result.error = "无法导出到 " + file + "：只能导出为 .xlsx 或 .csv 文件";
        return result;
    }
    // Only a missing dataset is refused here. The test for an empty list is in acExportExecute, so
    // a direct caller must make it itself if it matters.
    if (!m_grid->ActiveDataSet()) {
        ExportResult result;
        result.error = "列表没有数据可导出";
        return result;
    }
    TGridTable table(m_grid);
    return ExportTable(file, *format, table.columns(), table.rows(), progress);
}

void TBaseListFrame::acExportExecute(QObject * /*sender*/) {
    TDataSet *dataSet = m_dsData->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    const QString path = askPath(this, QDir::home().filePath(QStringLiteral("列表.xlsx")));
    if (path.isEmpty())
        return;

    // Shown only when the export takes a while; events run between blocks of rows so that the
    // cancel button answers.
    QProgressDialog dialog(QStringLiteral("正在导出 %1 条记录…").arg(dataSet->RecordCount()),
                           QStringLiteral("取消"), 0, 1000, this);
    dialog.setWindowTitle(QStringLiteral("导出"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(500);
    // By default the dialog resets itself on reaching 1000, although the export may still be
    // finishing the file. It stays up until the explicit close below.
    dialog.setAutoReset(false);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const ExportResult result =
        ExportToFile(path, [&dialog, &sinceEvents](std::int64_t done, std::int64_t total) {
            // Scaled to thousandths because the dialog counts in int: 500 of 2000 records gives
            // 250. A total of zero would divide by zero, so it shows 0.
            dialog.setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
            if (sinceEvents.elapsed() > 50) {
                QApplication::processEvents();
                sinceEvents.restart();
            }
            return !dialog.wasCanceled();
        });
    dialog.close();
    // Tested before ok, so that a cancelled export ends silently and not with an error box.
    if (result.cancelled)
        return;
    if (!result.ok) {
        qvMsgBox(result.error, "导出", 16);
        return;
    }
    std::string text = "已导出 " + std::to_string(result.rows) + " 条记录到 " + path.toStdString();
    if (result.sheets > 1)
        text += "\n记录超过一个工作表的行数上限（" + std::to_string(kXlsxRowsPerSheet) +
                " 行），已分为 " + std::to_string(result.sheets) + " 个工作表";
    qvMsgBox(text, "导出", 64);
}
