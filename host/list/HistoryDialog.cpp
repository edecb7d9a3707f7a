#include "host/list/HistoryDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

void ShowHistoryDialog(const QString &title, const QList<HistoryEntry> &entries) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("HistoryDialog"));
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    const QStringList headers = {QCoreApplication::translate("HistoryDialog", "时间"),
                                 QCoreApplication::translate("HistoryDialog", "用户"),
                                 QCoreApplication::translate("HistoryDialog", "操作"),
                                 QCoreApplication::translate("HistoryDialog", "操作前状态"),
                                 QCoreApplication::translate("HistoryDialog", "操作后状态"),
                                 QCoreApplication::translate("HistoryDialog", "版本")};
    auto *table =
        new QTableWidget(static_cast<int>(entries.size()), static_cast<int>(headers.size()));
    table->setObjectName(QStringLiteral("history"));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    for (int row = 0; row < entries.size(); ++row) {
        const HistoryEntry &e = entries[row];
        const QStringList cells = {e.time,        e.user,       e.action,
                                   e.stateBefore, e.stateAfter, QString::number(e.version)};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    table->resizeColumnsToContents();
    table->setMinimumWidth(560);
    layout->addWidget(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}
