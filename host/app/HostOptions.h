#pragma once

#include <QString>
#include <QStringList>

// The demo host's command line.
struct HostOptions {
    QString database;         // --db PATH; empty: the default demo database
    QString screenshot;       // --screenshot FILE: render once the first load is applied, then exit
    bool dumpChart = false;   // --dump-chart: print each chart's series and values on stdout
    bool clickBars = false;   // --click-bars: click every bar once loaded, print each view, exit
    int demoAccounts = -1;    // --demo-accounts N: the new database named by --db gets N account
                              // sets; -1: the usual small demo
    bool createDemo = false;  // --create-demo: fill the PostgreSQL database of --db with demo data
    bool upgradeSchema = false;  // --upgrade-schema: bring the database of --db to this version
    bool help = false;
    // --monkey SEED:EVENTS (for tests): that many seeded random input events, then exit.
    quint32 monkeySeed = 0;
    int monkeyEvents = 0;
};

// Raises Exception with a message naming the bad argument.
HostOptions ParseHostOptions(const QStringList &arguments);

QString HostUsage();
