#pragma once

// qvload's command line.

#include <QString>
#include <QStringList>
#include <vector>

struct LoadOptions {
    QString database;                        // --db postgresql://... or a SQLite file
    std::vector<int> desktops{10, 50, 200};  // --desktops 10,50,200: one run for each
    int seconds = 60;                        // --seconds: length of each run
    int periodMs = 3000;                     // --period-ms: a desktop's refresh period
    int writerPercent = 20;                  // --writers: share of the desktops that also clear
    bool createDemo = false;                 // --create-demo: schema and demo data first
    int accountSets = 100000;                // --demo-accounts, with --create-demo
    int stageChanges = -1;  // --stage-changes: per second; -1 the realistic rate, 0 none
    bool help = false;
};

// Raises Exception naming the bad argument.
LoadOptions ParseLoadOptions(const QStringList &arguments);
QString LoadUsage();
