#pragma once

// A demo database made afresh in the temporary folder and the business service over it with the
// shipped catalogue (the one beside the executables): what the benchmarks that go through the
// service start from.

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <memory>

#include "host/service/DemoData.h"
#include "host/service/SqlBusinessService.h"

// A file of this run in the temporary folder.
inline QString benchFile(const char *name) {
    return QDir::tempPath() + QStringLiteral("/qvbench-%1-%2").arg(getpid()).arg(name);
}

// Replaces `db` by a new demo database of `options` and opens the service on it.
inline std::unique_ptr<SqlBusinessService> benchDemoService(const QString &db,
                                                            const DemoDataOptions &options) {
    QFile::remove(db);
    createDemoDatabase(db, options);
    DatabaseSettings settings;
    settings.database = db;
    return std::make_unique<SqlBusinessService>(
        ServiceCatalogue::loadFile(
            (QCoreApplication::applicationDirPath() + "/catalogue.xml").toStdString()),
        settings);
}
