#include "host/service/ChangeTracking.h"

#include "host/service/ServiceDatabase.h"

namespace {

struct TrackedTable {
    const char *table;
    const char *versions;
    std::vector<std::string> keys;
    std::vector<std::string> shown;  // the columns some read method shows
    std::vector<std::string> extra;  // copied beside the key, for finding the row's answers
    // A column naming a person in charge: account_moves records the person when this row comes,
    // goes or names another, so what counts a person's rows (the chart) knows whom to count
    // again. Appended, never updated: concurrent writers do not wait for each other there.
    std::string member;
};

const std::vector<TrackedTable> &trackedTables() {
    static const std::vector<TrackedTable> tables = {
        {"account_sets",
         "account_set_versions",
         {"l_ztbh"},
         {"vc_name", "fzr", "state", "VC_LLR", "VC_FHR", "l_version"},
         {},
         "fzr"},
        {"account_stages", "account_stage_versions", {"l_ywrq", "l_ztbh"}, {"l_type"}, {}, {}},
        {"persons_in_charge", "person_versions", {"fzr"}, {"vc_name"}, {}, {}},
        {"account_exceptions",
         "account_exception_versions",
         {"l_id"},
         {"l_ywrq", "l_ztbh", "l_errCode", "vc_error", "vc_source", "vc_exception", "l_resolved"},
         {"l_ywrq", "l_ztbh"},
         {}},
    };
    return tables;
}

std::string joined(const std::vector<std::string> &names, const std::string &prefix,
                   const char *separator = ", ") {
    std::string out;
    for (const std::string &n : names)
        out += (out.empty() ? "" : separator) + prefix + n;
    return out;
}

std::string keyMatch(const TrackedTable &t, const char *row) {
    std::string out;
    for (const std::string &k : t.keys)
        out += (out.empty() ? "" : " AND ") + k + " = " + row + "." + k;
    return out;
}

// 1 when a later action of the same statement (a rule's cleanup) removed the row already.
std::string goneFlag(const TrackedTable &t, const char *row) {
    return std::string("CASE WHEN EXISTS (SELECT 1 FROM ") + t.table + " WHERE " +
           keyMatch(t, row) + ") THEN 0 ELSE 1 END";
}

std::vector<std::string> commonTables(const char *versionType) {
    std::vector<std::string> out;
    for (const TrackedTable &t : trackedTables()) {
        std::string columns;
        for (const std::string &k : t.keys)
            columns += k + (k == "fzr" ? " VARCHAR(32)" : " INTEGER") + " NOT NULL, ";
        for (const std::string &k : t.extra)
            columns += k + " INTEGER NOT NULL, ";
        out.push_back(std::string("CREATE TABLE ") + t.versions + " (" + columns + "l_rowver " +
                      versionType + " NOT NULL, l_deleted INTEGER NOT NULL DEFAULT 0," +
                      " PRIMARY KEY (" + joined(t.keys, "") + "))");
        out.push_back(std::string("CREATE INDEX ix_") + t.versions + "_rowver ON " + t.versions +
                      " (l_rowver)");
    }
    out.push_back(std::string("CREATE TABLE account_moves (l_rowver ") + versionType +
                  " NOT NULL, fzr VARCHAR(32) NOT NULL)");
    out.emplace_back("CREATE INDEX ix_account_moves_rowver ON account_moves (l_rowver)");
    return out;
}

std::string columnsOf(const TrackedTable &t) {
    std::string out = joined(t.keys, "");
    return t.extra.empty() ? out : out + ", " + joined(t.extra, "");
}

std::string valuesOf(const TrackedTable &t, const char *row) {
    const std::string prefix = std::string(row) + ".";
    std::string out = joined(t.keys, prefix);
    return t.extra.empty() ? out : out + ", " + joined(t.extra, prefix);
}

// The person `row` names, when it names one and `when` holds.
std::string sqliteMove(const TrackedTable &t, const char *row, const std::string &when) {
    if (t.member.empty())
        return {};
    const std::string person = std::string(row) + "." + t.member;
    return "INSERT INTO account_moves (l_rowver, fzr) SELECT n, " + person +
           " FROM row_version_counter WHERE " + person + " IS NOT NULL" +
           (when.empty() ? "" : " AND (" + when + ")") + ";\n";
}

std::string postgresMove(const TrackedTable &t, const char *row) {
    if (t.member.empty())
        return {};
    const std::string person = std::string(row) + "." + t.member;
    return "IF " + person + " IS NOT NULL THEN INSERT INTO account_moves (l_rowver, fzr) VALUES " +
           "(qv_row_version(), " + person + "); END IF;\n";
}

std::string sqliteRecord(const TrackedTable &t, const char *row, const std::string &deleted,
                         const std::string &where = {}) {
    return std::string("INSERT OR REPLACE INTO ") + t.versions + " (" + columnsOf(t) +
           ", l_rowver, l_deleted) SELECT " + valuesOf(t, row) + ", n, " + deleted +
           " FROM row_version_counter" + (where.empty() ? "" : " WHERE " + where) + ";\n";
}

std::string postgresRecord(const TrackedTable &t, const char *row, const std::string &deleted) {
    std::string extra;
    for (const std::string &c : t.extra)
        extra += ", " + c + " = EXCLUDED." + c;
    return std::string("INSERT INTO ") + t.versions + " (" + columnsOf(t) +
           ", l_rowver, l_deleted) VALUES (" + valuesOf(t, row) + ", qv_row_version(), " + deleted +
           ") ON CONFLICT (" + joined(t.keys, "") +
           ") DO UPDATE SET l_rowver = EXCLUDED.l_rowver, l_deleted = EXCLUDED.l_deleted" + extra +
           ";\n";
}

}  // namespace

const std::vector<std::string> &sqliteChangeTracking() {
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> out = commonTables("INTEGER");
        out.emplace_back("CREATE TABLE row_version_counter (n INTEGER NOT NULL)");
        out.emplace_back("INSERT INTO row_version_counter (n) VALUES (0)");
        const std::string raise = "UPDATE row_version_counter SET n = n + 1;\n";
        for (const TrackedTable &t : trackedTables()) {
            const std::string name = std::string("tr_") + t.table + "_version";
            out.push_back("CREATE TRIGGER " + name + "_new AFTER INSERT ON " + t.table +
                          " BEGIN\n" + raise + sqliteRecord(t, "NEW", goneFlag(t, "NEW")) +
                          sqliteMove(t, "NEW", {}) + "END");
            std::string moved;  // the key itself changed: the old key's row is gone
            for (const std::string &k : t.keys)
                moved += (moved.empty() ? "" : " OR ") + ("NEW." + k + " IS NOT OLD." + k);
            std::string changed = moved;
            for (const std::string &c : t.shown)
                changed += " OR NEW." + c + " IS NOT OLD." + c;
            const std::string personMoved =
                t.member.empty() ? std::string() : "OLD." + t.member + " IS NOT NEW." + t.member;
            const std::string moves =
                sqliteMove(t, "OLD", personMoved) + sqliteMove(t, "NEW", personMoved);
            out.push_back("CREATE TRIGGER " + name + "_change AFTER UPDATE ON " + t.table +
                          " WHEN " + changed + " BEGIN\n" + raise +
                          sqliteRecord(t, "OLD", "1", moved) +
                          sqliteRecord(t, "NEW", goneFlag(t, "NEW")) + moves + "END");
            out.push_back("CREATE TRIGGER " + name + "_gone AFTER DELETE ON " + t.table +
                          " BEGIN\n" + raise + sqliteRecord(t, "OLD", "1") +
                          sqliteMove(t, "OLD", {}) + "END");
        }
        return out;
    }();
    return statements;
}

const std::vector<std::string> &postgresChangeTracking() {
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> out = commonTables("BIGINT");
        out.emplace_back(
            "CREATE FUNCTION qv_row_version() RETURNS bigint LANGUAGE sql VOLATILE AS"
            " $$SELECT CAST(CAST(pg_current_xact_id() AS text) AS bigint)$$");
        std::string readable;
        for (const TrackedTable &t : trackedTables()) {
            const std::string function = std::string("qv_track_") + t.table;
            const std::string sameKey = "ROW(" + joined(t.keys, "NEW.") +
                                        ") IS NOT DISTINCT FROM ROW(" + joined(t.keys, "OLD.") +
                                        ")";
            const std::string sameShown = "ROW(" + joined(t.shown, "NEW.") +
                                          ") IS NOT DISTINCT FROM ROW(" + joined(t.shown, "OLD.") +
                                          ")";
            // NEW is not read in a DELETE, nor OLD in an INSERT: nested IFs, no OR.
            out.push_back("CREATE FUNCTION " + function +
                          "() RETURNS trigger LANGUAGE plpgsql\n"
                          "SECURITY DEFINER SET search_path FROM CURRENT AS $$\n"
                          "BEGIN\n"
                          "    IF TG_OP = 'DELETE' THEN\n        " +
                          postgresRecord(t, "OLD", "1") + postgresMove(t, "OLD") +
                          "        RETURN NULL;\n"
                          "    END IF;\n"
                          "    IF TG_OP = 'INSERT' THEN\n" +
                          postgresMove(t, "NEW") +
                          "    END IF;\n"
                          "    IF TG_OP = 'UPDATE' THEN\n" +
                          (t.member.empty()
                               ? std::string()
                               : "        IF NEW." + t.member + " IS DISTINCT FROM OLD." +
                                     t.member + " THEN\n" + postgresMove(t, "OLD") +
                                     postgresMove(t, "NEW") + "        END IF;\n") +
                          "        IF NOT (" + sameKey + ") THEN\n            " +
                          postgresRecord(t, "OLD", "1") + "        ELSIF " + sameShown +
                          " THEN\n"
                          "            RETURN NULL;\n"
                          "        END IF;\n"
                          "    END IF;\n    " +
                          postgresRecord(t, "NEW", goneFlag(t, "NEW")) +
                          "    RETURN NULL;\n"
                          "END $$");
            out.push_back(std::string("CREATE TRIGGER tr_") + t.table + "_version AFTER INSERT" +
                          " OR UPDATE OR DELETE ON " + t.table + " FOR EACH ROW EXECUTE FUNCTION " +
                          function + "()");
            readable += (readable.empty() ? "" : ", ") + std::string(t.versions);
        }
        readable += ", account_moves";
        // Read only: a desktop can neither forge a version nor drop the record of a deletion.
        out.push_back("GRANT SELECT ON " + readable + " TO qv_desktop");
        return out;
    }();
    return statements;
}

void createChangeTracking(ServiceDatabase &database) {
    const bool sqlite = database.kind() == DatabaseKind::Sqlite;
    for (const std::string &sql : sqlite ? sqliteChangeTracking() : postgresChangeTracking())
        database.exec(QString::fromStdString(sql));
}

const char *snapshotHorizonQuery(DatabaseKind kind) {
    return kind == DatabaseKind::Postgres
               ? "SELECT CAST(CAST(pg_snapshot_xmin(pg_current_snapshot()) AS text) AS bigint)"
               : "SELECT n + 1 FROM row_version_counter";
}
