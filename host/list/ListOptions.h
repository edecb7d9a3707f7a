#pragma once

#include <QString>
#include <QStringList>

// qvlist's command line.
struct ListOptions {
    QString database;  // --db PATH; empty: the demo database qvhost shows
    QString user;  // --user NAME (SQLite): a value or caption of "用户列表"; empty: its first entry
    QString screenshot;  // --screenshot FILE: render once the list is loaded, then exit
    QString exportPath;  // --export FILE.xlsx|FILE.csv: write the list without a window, exit
    bool help = false;
};

// Raises Exception with a message naming the bad argument.
ListOptions ParseListOptions(const QStringList &arguments);

QString ListUsage();
