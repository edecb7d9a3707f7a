#include "host/service/ServiceSchema.h"

#include "host/service/AccountSetRules.h"
#include "host/service/ChangeTracking.h"
#include "host/service/DatabaseConnection.h"
#include "host/service/LocalFileName.h"
#include "host/service/SchemaVersion.h"
#include "host/service/ServiceDatabase.h"
#include "platform/data/Exceptions.h"

const std::vector<SchemaColumn> &accountSetReviewColumns() {
    static const std::vector<SchemaColumn> columns = {
        {"state", "INTEGER NOT NULL DEFAULT 1"},
        {"l_prev_state", "INTEGER"},
        {"vc_prev_name", "VARCHAR(200)"},
        {"vc_prev_fzr", "VARCHAR(32)"},
        {"vc_prev_llr", "VARCHAR(32)"},
        {"VC_LLR", "VARCHAR(32)"},
        {"VC_FHR", "VARCHAR(32)"},
        // Raised by the database with each change; the action and user a statement declares,
        // cleared once the rules applied them.
        {"l_version", "INTEGER NOT NULL DEFAULT 1"},
        {"vc_action", "VARCHAR(16)"},
        {"vc_actor", "VARCHAR(64)"},
    };
    return columns;
}

namespace {

std::string accountSetsTable() {
    std::string sql =
        "CREATE TABLE account_sets ("
        " l_ztbh INTEGER NOT NULL PRIMARY KEY,"
        " vc_name VARCHAR(200) NOT NULL,"
        " fzr VARCHAR(32) REFERENCES persons_in_charge (fzr)";
    for (const SchemaColumn &column : accountSetReviewColumns())
        sql += ", " + column.name + " " + column.definition;
    return sql + ")";
}

}  // namespace

const std::vector<std::string> &serviceSchemaStatements() {
    static const std::vector<std::string> statements = {
        "CREATE TABLE persons_in_charge ("
        " fzr VARCHAR(32) NOT NULL PRIMARY KEY,"
        " vc_name VARCHAR(100) NOT NULL)",
        accountSetsTable(),
        "CREATE INDEX ix_account_sets_fzr ON account_sets (fzr)",
        "CREATE TABLE account_stages ("
        " l_ywrq INTEGER NOT NULL,"
        " l_ztbh INTEGER NOT NULL,"
        " l_type INTEGER NOT NULL,"
        " PRIMARY KEY (l_ywrq, l_ztbh))",
        "CREATE TABLE account_exceptions ("
        " l_id INTEGER NOT NULL PRIMARY KEY,"
        " l_ywrq INTEGER NOT NULL,"
        " l_ztbh INTEGER NOT NULL,"
        " l_errCode INTEGER NOT NULL,"
        " vc_error VARCHAR(400) NOT NULL,"
        " vc_source VARCHAR(8) NOT NULL,"
        " vc_exception VARCHAR(2000),"
        " l_resolved INTEGER NOT NULL DEFAULT 0)",
        // The open exceptions of a day in account-set order: no sort of the whole day's list.
        "CREATE INDEX ix_account_exceptions_day"
        " ON account_exceptions (l_ywrq, l_resolved, l_ztbh, l_id)",
        "CREATE TABLE sys_params ("
        " l_fundid INTEGER NOT NULL,"
        " vc_param VARCHAR(64) NOT NULL,"
        " vc_name VARCHAR(200),"
        " vc_value VARCHAR(1000),"
        " PRIMARY KEY (l_fundid, vc_param))",
        "CREATE TABLE dictionaries ("
        " vc_dict VARCHAR(64) NOT NULL,"
        " vc_value VARCHAR(200) NOT NULL,"
        " vc_caption VARCHAR(200) NOT NULL,"
        " l_order INTEGER NOT NULL DEFAULT 0,"
        " PRIMARY KEY (vc_dict, vc_value))",
        "CREATE INDEX ix_dictionaries_order ON dictionaries (vc_dict, l_order, vc_value)",
    };
    return statements;
}

void createServiceSchema(ServiceDatabase &database) {
    for (const std::string &sql : serviceSchemaStatements())
        database.exec(QString::fromStdString(sql));
}

void createServiceDatabase(const DatabaseSettings &settings) {
    bool created = false;
    try {
        ServiceDatabase database(settings, true);
        created = true;
        database.begin();
        createServiceSchema(database);
        createAccountSetRules(database);
        createChangeTracking(database);
        recordSchemaVersion(database, kServiceSchemaVersion);
        database.commit();
    } catch (...) {
        // A half-made file would later pass for a database; PostgreSQL rolled back.
        if (created && settings.kind() == DatabaseKind::Sqlite)
            removeLocalFile(settings.database);
        throw;
    }
}

void createServiceDatabase(const QString &sqliteFile) {
    DatabaseSettings settings;
    settings.database = sqliteFile;
    createServiceDatabase(settings);
}
