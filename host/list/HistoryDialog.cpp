/*
 * Builds a table with one row per entry, in the order given, and blocks in a nested event loop
 * until the user closes it. The dialog lives on the stack and owns its widgets through the layout,
 * so everything is freed on return.
 */
#include "host/list/HistoryDialog.h"

#include <QApplication>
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
    const QStringList headers = {QStringLiteral("时间"),       QStringLiteral("用户"),
                                 QStringLiteral("操作"),       QStringLiteral("操作前状态"),
                                 QStringLiteral("操作后状态"), QStringLiteral("版本")};
    // Created without a parent; adding it to the layout makes the dialog its owner. An empty list
    // gives a table with headers only.
    auto *table =
        new QTableWidget(static_cast<int>(entries.size()), static_cast<int>(headers.size()));
    table->setObjectName(QStringLiteral("history"));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    for (int row = 0; row < entries.size(); ++row) {
        const HistoryEntry &e = entries[row];
        // The order must match `headers`, since cells are placed by position alone.
        const QStringList cells = {e.time,        e.user,       e.action,
                                   e.stateBefore, e.stateAfter, QString::number(e.version)};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    table->resizeColumnsToContents();
    table->setMinimumWidth(560);
    layout->addWidget(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so it arrives as rejected; without this connection,
    // clicking it would not end exec().
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}
