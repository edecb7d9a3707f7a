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

std::string keysJoin(const TrackedTable &t, const std::string &a, const std::string &b) {
    std::string out;
    for (const std::string &k : t.keys)
        out += (out.empty() ? "" : " AND ") + a + "." + k + " = " + b + "." + k;
    return out;
}

// 1 when a later action of the same statement (a rule's cleanup) removed the row already.
std::string goneFlag(const TrackedTable &t, const char *row) {
    return std::string("CASE WHEN EXISTS (SELECT 1 FROM ") + t.table + " WHERE " +
           keysJoin(t, t.table, row) + ") THEN 0 ELSE 1 END";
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

std::string sqliteRecord(const TrackedTable &t, const char *row, const std::string &deleted,
                         const std::string &where = {}) {
    return std::string("INSERT OR REPLACE INTO ") + t.versions + " (" + columnsOf(t) +
           ", l_rowver, l_deleted) SELECT " + valuesOf(t, row) + ", n, " + deleted +
           " FROM row_version_counter" + (where.empty() ? "" : " WHERE " + where) + ";\n";
}

// PostgreSQL records per statement, from its transition tables qv_old and qv_new: one set-based
// upsert instead of a PL/pgSQL call and an upsert per row. The planner's guess of the rows of
// a transition table's join put each statement past the JIT thresholds (a quarter of a second
// of compiling per batch of 10,000): no JIT. The version is taken once, when a row is recorded.
const char *const kPostgresVersion = "(SELECT qv_row_version())";

// Upserts `rows` (a subquery with the columns of columnsOf and qv_gone, 1 for a key the table
// no longer holds) into the version table. A key this transaction recorded as gone may be back
// (deleted, then made again) or gone after all (a later action of the same statement, a rule's
// cleanup, removed the row written, its own trigger firing first): only then is the table asked.
std::string postgresRecord(const TrackedTable &t, const std::string &rows) {
    std::string extra;
    for (const std::string &c : t.extra)
        extra += ", " + c + " = EXCLUDED." + c;
    const std::string recorded = std::string(t.versions) + ".";
    return std::string("        INSERT INTO ") + t.versions + " (" + columnsOf(t) +
           ", l_rowver, l_deleted)\n        SELECT " + joined(t.keys, "c.") +
           (t.extra.empty() ? "" : ", " + joined(t.extra, "c.")) + ", " + kPostgresVersion +
           ", c.qv_gone FROM (" + rows + ") c WHERE true\n        ON CONFLICT (" +
           joined(t.keys, "") +
           ") DO UPDATE SET l_rowver = EXCLUDED.l_rowver, l_deleted = CASE WHEN " +
           "EXCLUDED.l_deleted = 0 AND " + recorded + "l_deleted = 1 AND " + recorded +
           "l_rowver = EXCLUDED.l_rowver THEN " + goneFlag(t, "EXCLUDED") +
           " ELSE EXCLUDED.l_deleted END" + extra + ";\n";
}

std::string postgresMoves(const TrackedTable &t, const std::string &persons) {
    if (t.member.empty())
        return {};
    return "        INSERT INTO account_moves (l_rowver, fzr) SELECT " +
           std::string(kPostgresVersion) + ", m.p FROM (" + persons +
           ") m WHERE m.p IS NOT NULL;\n";
}

// An UPDATE's rows paired by key: a key of one side only is a row whose key changed. A pair
// is recorded when a shown column changed; the old key of a moved row goes, the new one comes.
std::string postgresUpdateRecords(const TrackedTable &t) {
    std::string columns;
    for (const std::string &k : t.keys)
        columns += (columns.empty() ? "" : ", ") + ("COALESCE(n." + k + ", o." + k + ") AS " + k);
    const std::string oldOnly = "n." + t.keys.front() + " IS NULL";
    for (const std::string &e : t.extra)
        columns += ", CASE WHEN " + oldOnly + " THEN o." + e + " ELSE n." + e + " END AS " + e;
    const std::string pairs = " FROM qv_old o FULL JOIN qv_new n ON " + keysJoin(t, "o", "n");
    // A key only the old rows have is gone: a row moved to it would have paired with it.
    std::string out = postgresRecord(
        t, "SELECT " + columns + ", CASE WHEN " + oldOnly + " THEN 1 ELSE 0 END AS qv_gone" +
               pairs + " WHERE " + oldOnly + " OR o." + t.keys.front() + " IS NULL OR ROW(" +
               joined(t.shown, "o.") + ") IS DISTINCT FROM ROW(" + joined(t.shown, "n.") + ")");
    if (!t.member.empty())
        out += postgresMoves(t, "SELECT x.p" + pairs + " CROSS JOIN LATERAL (VALUES (o." +
                                    t.member + "), (n." + t.member + ")) x(p) WHERE o." + t.member +
                                    " IS DISTINCT FROM n." + t.member);
    return out;
}

std::string postgresTrackFunction(const TrackedTable &t) {
    const auto gone = [&t](int flag) {
        return "SELECT " + columnsOf(t) + ", " + std::to_string(flag) + " AS qv_gone FROM ";
    };
    const std::string personsOf =
        t.member.empty() ? std::string() : "SELECT " + t.member + " AS p FROM ";
    return std::string("CREATE OR REPLACE FUNCTION qv_track_") + t.table +
           "() RETURNS trigger LANGUAGE plpgsql\n"
           "SECURITY DEFINER SET search_path FROM CURRENT SET jit = off AS $$\n"
           "BEGIN\n"
           "    IF TG_OP = 'INSERT' THEN\n" +
           postgresRecord(t, gone(0) + "qv_new") + postgresMoves(t, personsOf + "qv_new") +
           "    ELSIF TG_OP = 'DELETE' THEN\n" + postgresRecord(t, gone(1) + "qv_old") +
           postgresMoves(t, personsOf + "qv_old") + "    ELSE\n" + postgresUpdateRecords(t) +
           "    END IF;\n"
           "    RETURN NULL;\n"
           "END $$";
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

const std::vector<std::string> &postgresVersionTriggers() {
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> out;
        for (const TrackedTable &t : trackedTables()) {
            out.push_back(postgresTrackFunction(t));
            // A trigger with transition tables has one event each.
            const std::string name = std::string("tr_") + t.table + "_version";
            const std::string run =
                std::string(" FOR EACH STATEMENT EXECUTE FUNCTION qv_track_") + t.table + "()";
            out.push_back("CREATE TRIGGER " + name + "_new AFTER INSERT ON " + t.table +
                          " REFERENCING NEW TABLE AS qv_new" + run);
            out.push_back("CREATE TRIGGER " + name + "_change AFTER UPDATE ON " + t.table +
                          " REFERENCING OLD TABLE AS qv_old NEW TABLE AS qv_new" + run);
            out.push_back("CREATE TRIGGER " + name + "_gone AFTER DELETE ON " + t.table +
                          " REFERENCING OLD TABLE AS qv_old" + run);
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
        const std::vector<std::string> &triggers = postgresVersionTriggers();
        out.insert(out.end(), triggers.begin(), triggers.end());
        std::string readable;
        for (const TrackedTable &t : trackedTables())
            readable += (readable.empty() ? "" : ", ") + std::string(t.versions);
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

void recordChangesPerStatement(ServiceDatabase &database) {
    if (database.kind() != DatabaseKind::Postgres)
        return;  // SQLite has row triggers only
    // Version 4's row trigger goes, and the statement triggers of a database that only its
    // shape says is of version 4 (made without its version recorded): no notice of either.
    database.exec(QStringLiteral("SET LOCAL client_min_messages = warning"));
    for (const TrackedTable &t : trackedTables()) {
        for (const char *what : {"", "_new", "_change", "_gone"})
            database.exec(QStringLiteral("DROP TRIGGER IF EXISTS tr_%1_version%2 ON %1")
                              .arg(QLatin1String(t.table), QLatin1String(what)));
    }
    for (const std::string &sql : postgresVersionTriggers())
        database.exec(QString::fromStdString(sql));
}

const char *snapshotHorizonQuery(DatabaseKind kind) {
    return kind == DatabaseKind::Postgres
               ? "SELECT CAST(CAST(pg_snapshot_xmin(pg_current_snapshot()) AS text) AS bigint)"
               : "SELECT n + 1 FROM row_version_counter";
}
