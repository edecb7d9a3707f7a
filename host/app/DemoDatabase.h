#pragma once

#include <QString>
#include <cstdint>

// Which database the host shows, and the demo data it may make for it.
struct HostDatabase {
    QString path;
    bool isDefault = false;  // the demo database in the user's data folder
    bool created = false;    // made by this run
    int upgradedFrom = 0;    // the schema version this run upgraded it from; 0: not upgraded
};

// The default demo database: demo.sqlite in the user's data folder of the application.
QString DefaultDemoDatabasePath();

// `requested` (or the default when empty) as an absolute path. When the file does not exist it
// is created as a demo database with the data of `businessDay`, of `accountSets` account sets
// when that is 0 or more; such a count for an existing file is refused. An existing file of an
// earlier schema version is upgraded when it is the default demo database or `upgradeSchema`
// is set, and shown as it is otherwise; one newer than this program is refused. Raises
// Exception.
struct DemoDataOptions;
// The demo data qvhost makes for a day: `accountSets` account sets (the generator's default
// when below 0).
DemoDataOptions HostDemoOptions(int accountSets, std::int32_t businessDay);

HostDatabase PrepareHostDatabase(const QString &requested, std::int32_t businessDay,
                                 int accountSets = -1, bool upgradeSchema = false);

struct DatabaseSettings;
// Generates the demo database behind a wait form with a progress bar: a million account sets
// take a while, and the user sees how far it is instead of a blank window. Raises Exception.
void CreateDemoDatabaseShowingProgress(const DatabaseSettings &settings,
                                       const DemoDataOptions &options);

// Whether a write to the SQLite file could succeed: the file and its folder (where the journal
// goes) writable, read-only mounts and immutable files counted, as they are for root too.
bool IsWritableDatabaseFile(const QString &path);

// The default demo database gets the data of `businessDay` when it has none for that day; any
// other database is left alone. Returns whether data was added. Raises Exception.
bool EnsureDemoBusinessDay(const HostDatabase &database, std::int32_t businessDay);
