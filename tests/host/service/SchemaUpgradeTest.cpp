// Databases made by earlier versions of the service, opened by this one: each older shape made
// with exactly its schema (the tables as they were, account_sets with the columns it had then)
// and data, on SQLite and PostgreSQL.

#include <gtest/gtest.h>
#include <QSqlError>
#include <QSqlQuery>

#include "ServiceFixture.h"
#include "host/service/SchemaMigrations.h"
#include "host/service/ServiceDatabase.h"
#include "host/service/ServiceSchema.h"

namespace {

class SchemaUpgrade : public DriverFixture {
protected:
    // A database of the shape of `version` (1 or 2), holding two account sets of fzr01, the
    // second modified by " FZR01 " as the earlier versions stored users.
    DatabaseSettings older(int version) {
        const DatabaseSettings settings = database(version >= 2 ? "v2.sqlite" : "v1.sqlite");
        ServiceDatabase db(settings, true);
        const std::size_t columns = version >= 2 ? kReviewColumnsOfVersion2 : 0;
        for (const std::string &sql : serviceSchemaStatements()) {
            if (sql.rfind("CREATE TABLE account_sets", 0) != 0) {
                db.exec(QString::fromStdString(sql));
                continue;
            }
            std::string table =
                "CREATE TABLE account_sets (l_ztbh INTEGER NOT NULL PRIMARY KEY,"
                " vc_name VARCHAR(200) NOT NULL, fzr VARCHAR(32) REFERENCES persons_in_charge "
                "(fzr)";
            for (std::size_t i = 0; i < columns; ++i)
                table += ", " + accountSetReviewColumns()[i].name + " " +
                         accountSetReviewColumns()[i].definition;
            db.exec(QString::fromStdString(table + ")"));
        }
        db.exec("INSERT INTO persons_in_charge (fzr, vc_name) VALUES ('fzr01', '张伟')");
        db.exec("INSERT INTO account_sets (l_ztbh, vc_name, fzr) VALUES (1, '甲', 'fzr01')");
        db.exec("INSERT INTO account_sets (l_ztbh, vc_name, fzr) VALUES (2, '乙', 'fzr01')");
        if (version >= 2)
            db.exec("UPDATE account_sets SET state = 3, VC_LLR = ' FZR01 ' WHERE l_ztbh = 2");
        return settings;
    }

    // Made by the version before the version was recorded: its shape is the current one.
    DatabaseSettings unrecorded() {
        const DatabaseSettings settings = database("unrecorded.sqlite");
        createServiceDatabase(settings);
        exec(settings, {"INSERT INTO persons_in_charge (fzr, vc_name) VALUES ('fzr01', '张伟')",
                        "INSERT INTO account_sets (l_ztbh, vc_name, fzr, vc_action, vc_actor) "
                        "VALUES (1, '甲', 'fzr01', 'new', 'fzr01')",
                        "DROP TABLE schema_version"});
        return settings;
    }

    // Made by version 3: the rules, no version tables.
    DatabaseSettings recordedVersion3() {
        const DatabaseSettings settings = database("v3.sqlite");
        createServiceDatabase(settings);
        QStringList drop;
        for (const char *table : kTracked) {
            if (postgres()) {
                drop << QStringLiteral("DROP FUNCTION qv_track_%1() CASCADE").arg(table);
            } else {
                for (const char *what : {"new", "change", "gone"})
                    drop << QStringLiteral("DROP TRIGGER tr_%1_version_%2").arg(table, what);
            }
        }
        drop << "DROP TABLE account_set_versions"
             << "DROP TABLE account_stage_versions"
             << "DROP TABLE person_versions"
             << "DROP TABLE account_exception_versions"
             << "DROP TABLE account_moves"
             << (postgres() ? "DROP FUNCTION qv_row_version()" : "DROP TABLE row_version_counter")
             << "UPDATE schema_version SET l_version = 3";
        EXPECT_EQ(exec(settings, drop + withAccountSet()), QStringList());
        return settings;
    }

    // Made by version 4: on PostgreSQL one row trigger per table where there are three
    // statement triggers now (its function a stand-in: the migration replaces it).
    DatabaseSettings recordedVersion4() {
        const DatabaseSettings settings = database("v4.sqlite");
        createServiceDatabase(settings);
        QStringList change;
        if (postgres()) {
            change << "CREATE FUNCTION qv_track_v4() RETURNS trigger LANGUAGE plpgsql AS "
                      "$$BEGIN RETURN NULL; END $$";
            for (const char *table : kTracked) {
                for (const char *what : {"new", "change", "gone"})
                    change
                        << QStringLiteral("DROP TRIGGER tr_%1_version_%2 ON %1").arg(table, what);
                change << QStringLiteral(
                              "CREATE TRIGGER tr_%1_version AFTER INSERT OR UPDATE OR "
                              "DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION qv_track_v4()")
                              .arg(table);
            }
        }
        change << "UPDATE schema_version SET l_version = 4";
        EXPECT_EQ(exec(settings, change + withAccountSet()), QStringList());
        return settings;
    }

    // Made by version 5: on PostgreSQL the audit written by the row trigger, no vc_last_action
    // (the trigger function a stand-in that refuses every change: the migration replaces it).
    DatabaseSettings recordedVersion5() {
        const DatabaseSettings settings = database("v5.sqlite");
        createServiceDatabase(settings);
        QStringList change = withAccountSet();
        if (postgres())
            change << "DROP TRIGGER tr_account_sets_audit ON account_sets"
                   << "DROP FUNCTION qv_account_set_audit_changes()"
                   << "ALTER TABLE account_sets DROP COLUMN vc_last_action"
                   << "CREATE OR REPLACE FUNCTION qv_account_set_change() RETURNS trigger "
                      "LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'v5'; END $$";
        change << "UPDATE schema_version SET l_version = 5";
        EXPECT_EQ(exec(settings, change), QStringList());
        return settings;
    }

    static QStringList withAccountSet() {
        return {"INSERT INTO persons_in_charge (fzr, vc_name) VALUES ('fzr01', '张伟')",
                "INSERT INTO account_sets (l_ztbh, vc_name, fzr, vc_action, vc_actor) "
                "VALUES (1, '甲', 'fzr01', 'new', 'fzr01')"};
    }

    // The version triggers on PostgreSQL, by whether they run per row.
    int versionTriggers(const DatabaseSettings &settings, bool perRow) {
        return scalar(settings, QStringLiteral("SELECT COUNT(*) FROM pg_trigger WHERE NOT "
                                               "tgisinternal AND tgname LIKE 'tr\\_%\\_version%' "
                                               "AND (tgtype & 1) = %1")
                                    .arg(perRow ? 1 : 0))
            .toInt();
    }

    static constexpr const char *kTracked[] = {"account_sets", "account_stages",
                                               "persons_in_charge", "account_exceptions"};

    // The statements that fail, in order.
    static QStringList exec(const DatabaseSettings &settings, const QStringList &statements) {
        QStringList failed;
        {
            ServiceDatabase db(settings, false);
            for (const QString &sql : statements) {
                QSqlQuery q(db.db());
                if (!q.exec(sql))
                    failed << sql;
            }
        }
        return failed;
    }

    static SchemaVersion version(const DatabaseSettings &settings) {
        ServiceDatabase db(settings, false);
        return readSchemaVersion(db);
    }

    // As a desktop role on PostgreSQL; the file itself on SQLite.
    DatabaseSettings desktop(const DatabaseSettings &settings) const {
        return postgres() ? TestPgServer::get().settings(settings.database,
                                                         TestPgServer::get().desktops.front())
                          : settings;
    }

    static std::string refusal(const std::function<void()> &run) {
        try {
            run();
        } catch (const Exception &e) {
            return e.what();
        }
        return {};
    }
};

TEST_P(SchemaUpgrade, EveryOlderShapeIsMigratedKeepingItsData) {
    struct Shape {
        int version;
        int migrations;
        const char *maker;  // VC_LLR of account set 2 afterwards ("" for NULL)
        bool recorded = false;
    };
    constexpr int current = kServiceSchemaVersion;
    // The last shape version 4 and later have alike is the version tables'; version 5's
    // differs from 4's only on PostgreSQL.
    for (const Shape shape : {Shape{1, current - 1, ""}, Shape{2, current - 2, "fzr01"},
                              Shape{3, current - 3, "", true}, Shape{4, current - 4, "", true},
                              Shape{4, current - 4, ""}, Shape{5, current - 5, "", true},
                              Shape{current, 0, "", true}}) {
        SCOPED_TRACE(testing::Message() << shape.version << (shape.recorded ? "" : " by shape"));
        const DatabaseSettings db = shape.version < 3    ? older(shape.version)
                                    : !shape.recorded    ? unrecorded()
                                    : shape.version == 3 ? recordedVersion3()
                                    : shape.version == 4 ? recordedVersion4()
                                    : shape.version == 5 ? recordedVersion5()
                                                         : database("current.sqlite");
        if (shape.version == current) {
            createServiceDatabase(db);
            ASSERT_EQ(exec(db, withAccountSet()), QStringList());
        }
        const SchemaVersion before = version(db);
        EXPECT_EQ(before.version, shape.version);
        EXPECT_EQ(before.recorded, shape.recorded);
        // What an older database may not be shown as: refused until upgraded, unless current.
        const std::string refused = refusal([&] { checkServiceSchema(desktop(db), true); });
        EXPECT_EQ(refused.find("--upgrade-schema") != std::string::npos, shape.version < current)
            << refused;

        const ::SchemaUpgrade upgrade = upgradeServiceSchema(db);
        EXPECT_EQ(upgrade.found.version, shape.version);
        EXPECT_EQ(upgrade.migrations, shape.migrations);
        const SchemaVersion after = checkServiceSchema(desktop(db), true);
        EXPECT_EQ(after.version, kServiceSchemaVersion);
        EXPECT_TRUE(after.recorded);
        EXPECT_EQ(scalar(db, "SELECT vc_name FROM account_sets WHERE l_ztbh = 1").toString(),
                  QStringLiteral("甲"));
        if (shape.version < 3) {
            EXPECT_EQ(scalar(db, "SELECT COALESCE(VC_LLR, '') FROM account_sets WHERE l_ztbh = 2")
                          .toString()
                          .toStdString(),
                      shape.maker);
            EXPECT_EQ(scalar(db, "SELECT state FROM account_sets WHERE l_ztbh = 2").toInt(),
                      shape.version == 2 ? 3 : 1);
        }
        // The rules are in place: only a declared action changes an account set.
        const QString plain = "UPDATE account_sets SET state = 5 WHERE l_ztbh = 1";
        EXPECT_EQ(exec(db, {plain}), QStringList{plain});
        // And the version tables: a shown change is recorded.
        EXPECT_EQ(exec(db, {"UPDATE persons_in_charge SET vc_name = '李' WHERE fzr = 'fzr01'"}),
                  QStringList());
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM person_versions").toInt(), 1);
        // And the audit: a declared change gets one row that names its action.
        EXPECT_EQ(exec(db, {"UPDATE account_sets SET vc_action = 'edit', vc_actor = 'fzr01', "
                            "vc_name = '丙' WHERE l_ztbh = 1"}),
                  QStringList());
        EXPECT_EQ(scalar(db,
                         "SELECT COUNT(*) FROM account_set_audit WHERE l_ztbh = 1 AND "
                         "vc_action = 'edit' AND l_version = 2")
                      .toInt(),
                  1);
        EXPECT_EQ(
            scalar(db, "SELECT COUNT(*) FROM account_set_audit WHERE vc_action = 'edit'").toInt(),
            1);
        if (postgres()) {
            EXPECT_EQ(versionTriggers(db, true), 0);
            EXPECT_EQ(versionTriggers(db, false), 12);
        }
        EXPECT_EQ(upgradeServiceSchema(db).migrations, 0);
    }
}

TEST_P(SchemaUpgrade, ANewerDatabaseIsRefusedAndLeftAsItIs) {
    const DatabaseSettings db = database("newer.sqlite");
    createServiceDatabase(db);
    ASSERT_EQ(exec(db, {"UPDATE schema_version SET l_version = 7"}), QStringList());
    const std::string expected = "数据库版本 7 高于本程序支持的版本 " +
                                 std::to_string(kServiceSchemaVersion) + "，请升级程序";
    for (const std::string &text : {refusal([&] { upgradeServiceSchema(db); }),
                                    refusal([&] { checkServiceSchema(desktop(db), false); })})
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(version(db).version, 7);
}

// A name the rules need is taken: the audit table is made, then its index fails. Only that step
// is undone; the step before it stays with its version.
TEST_P(SchemaUpgrade, AFailedMigrationIsRolledBack) {
    const DatabaseSettings db = older(1);
    ASSERT_EQ(exec(db, {"CREATE INDEX ix_account_set_audit_ztbh ON account_sets (l_ztbh)"}),
              QStringList());
    const std::string text = refusal([&] { upgradeServiceSchema(db); });
    EXPECT_NE(text.find("升级到 3 失败"), std::string::npos) << text;
    const SchemaVersion after = version(db);
    EXPECT_EQ(after.version, 2);
    EXPECT_TRUE(after.recorded);
    EXPECT_EQ(
        exec(db, {"SELECT state FROM account_sets", "SELECT l_version FROM account_sets",
                  "SELECT 1 FROM account_set_audit"}),
        (QStringList{"SELECT l_version FROM account_sets", "SELECT 1 FROM account_set_audit"}));
}

QV_INSTANTIATE_ON_BOTH_DRIVERS(SchemaUpgrade);

// A desktop has no DDL rights: it cannot upgrade the office's database, which stays as it was.
using SchemaUpgradeOnServer = SchemaUpgrade;

TEST_P(SchemaUpgradeOnServer, ADesktopRoleCannotUpgrade) {
    const DatabaseSettings db = older(2);
    const std::string text = refusal([&] { upgradeServiceSchema(desktop(db)); });
    EXPECT_NE(text.find("升级到 3 失败"), std::string::npos) << text;
    EXPECT_EQ(version(db).version, 2);
    EXPECT_FALSE(version(db).recorded);
}

INSTANTIATE_TEST_SUITE_P(, SchemaUpgradeOnServer, ::testing::Values(TestDriver::Postgres),
                         testDriverName);

}  // namespace
