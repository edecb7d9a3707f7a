#pragma once

#include <QList>
#include <QString>

// One change of an account set as the database recorded it, in the words the list shows.
struct HistoryEntry {
    QString time;
    QString user;  // the name from "用户列表", else the login name
    QString action;
    QString stateBefore;
    QString stateAfter;
    int version = 0;
};

// Shows an account set's history ("操作记录") in a small read-only list, modal.
void ShowHistoryDialog(const QString &title, const QList<HistoryEntry> &entries);
