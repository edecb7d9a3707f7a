// The maker-checker rule held by the database itself: each attack is replayed twice, through
// the service and as the catalogue's own statements sent by hand on a desktop's connection, on
// SQLite and PostgreSQL (there as desktop roles). Both must be refused alike.

#include <gtest/gtest.h>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cctype>
#include <map>

#include "ServiceFixture.h"
#include "hostapi/core/XmlEscape.h"

namespace {

using Attributes = std::map<std::string, std::string>;

// Who acts: A is fzr01, B is fzr02 (their login roles on PostgreSQL).
struct Step {
    char who;
    const char *method;
    Attributes attributes;  // besides Ztbh; User is the desktop's unless given
    // True if the step must change the account set. If false it must leave it untouched, and
    // refusal says which kind of failure is expected.
    bool changes;
    const char *refusal = nullptr;  // part of the error; nullptr: no row matched (moved version)
};

// The steps run in order on one account set. The three fields after them are compared with its row
// once the last step is done, so refused steps must have left no trace there.
struct Case {
    const char *what;
    std::vector<Step> steps;
    int state;          // afterwards
    const char *maker;  // VC_LLR afterwards
    const char *name;   // vc_name afterwards
};

// Each accepted change raises the version by one, so a step must name the version its predecessor
// left. In (a) the edits go from 1 to 2 and from 2 to 3, and the verification that still names 2
// matches no row. A refused step leaves the version alone, which is why two steps in a row can
// name the same one. An edit leads to state 3, a verification to 1 and a deletion to 4.
const Case kAttacks[] = {
    {"(a) a verification names the version the checker saw",
     {{'A', "Account_Set_Edit", {{"Version", "1"}, {"Name", "X"}, {"Fzr", "fzr01"}}, true},
      {'A', "Account_Set_Edit", {{"Version", "2"}, {"Name", "Y"}, {"Fzr", "fzr01"}}, true},
      {'B', "Account_Set_Verify", {{"Version", "2"}}, false}},
     3,
     "fzr01",
     "Y"},
    {"(b) a save that changes nothing keeps the maker",
     {{'A', "Account_Set_Edit", {{"Version", "1"}, {"Name", "X"}, {"Fzr", "fzr01"}}, true},
      {'B',
       "Account_Set_Edit",
       {{"Version", "2"}, {"Name", "X"}, {"Fzr", "fzr01"}},
       false,
       "保存的内容没有变化"},
      {'A', "Account_Set_Verify", {{"Version", "2"}}, false, "修改人不能复核"}},
     3,
     "fzr01",
     "X"},
    {"(c) the maker cannot cancel the verification of the own change",
     {{'A', "Account_Set_Edit", {{"Version", "1"}, {"Name", "X"}, {"Fzr", "fzr01"}}, true},
      {'B', "Account_Set_Verify", {{"Version", "2"}}, true},
      {'A', "Account_Set_UnVerify", {{"Version", "3"}}, false, "修改人不能复核"}},
     1,
     "fzr01",
     "X"},
    {"(d) names compare in one form",
     {{'A',
       "Account_Set_Edit",
       {{"Version", "1"}, {"Name", "X"}, {"Fzr", "fzr01"}, {"User", " FZR01 "}},
       true},
      {'A', "Account_Set_Verify", {{"Version", "2"}, {"User", "fzr01"}}, false, "修改人不能复核"},
      {'A', "Account_Set_Delete", {{"Version", "2"}, {"User", "Fzr01"}}, true},
      {'A', "Account_Set_Verify", {{"Version", "3"}, {"User", "FZR01"}}, false, "修改人不能复核"}},
     4,
     "fzr01",
     "X"},
};

// Gives each test its own demo database and lets several people act on it. A person's service and
// hand-made connection are created on first use and kept, so the steps of a case run on the same
// sessions.
class MakerChecker : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        m_db = database("demo.db");
        DemoDataOptions options;
        // Must cover the account sets the tests use up: the attacks take eight, four cases played
        // in two ways, and another test counts on exactly 12.
        options.accountSets = 12;
        options.businessDate = kDate;
        createDemoDatabase(m_db, options);
    }
    void TearDown() override {
        // The connections are closed and removed before the base class cleans up. The handle
        // fetched for closing is a temporary that is gone by the next line, because Qt warns when
        // a connection is removed while a handle to it still exists.
        for (const auto &[who, name] : m_connections) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        DriverFixture::TearDown();
    }

    // Any letter other than A and B gives fzr03, who serves as a reader without changes of his
    // own.
    static QString role(char who) { return who == 'A' ? "fzr01" : who == 'B' ? "fzr02" : "fzr03"; }

    // The desktop's database: its own login role on PostgreSQL, the same file on SQLite.
    DatabaseSettings desk(char who) const {
        // SQLite has no login roles, so everyone shares the same settings and the acting user is
        // known only from the statement.
        if (!postgres())
            return m_db;
        return TestPgServer::get().settings(m_db.database, role(who));
    }
    // Opens the person's connection on the first call and finds it by name afterwards. The false
    // in the last line returns the handle as it is, without trying to open a closed connection
    // again.
    QSqlDatabase connection(char who) {
        auto it = m_connections.find(who);
        if (it == m_connections.end()) {
            const QString name = QStringLiteral("desk-%1").arg(who);
            QSqlDatabase db = OpenTestConnection(desk(who), name);
            EXPECT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
            it = m_connections.emplace(who, name).first;
        }
        return QSqlDatabase::database(it->second, false);
    }

    // The common form of a result, so that both ways of sending a step can be checked by the same
    // code.
    struct Outcome {
        bool changed = false;
        std::string error;
    };

    // The catalogue's statement bound by hand and sent on the desktop's own connection.
    Outcome byHand(char who, const std::string &method, const Attributes &attributes) {
        // The result is used without a null check, so the method must be one the shipped catalogue
        // holds.
        const CatalogueMethod *m = m_catalogue.find(method);
        // A method's SQL is picked by driver name, so the statement tried by hand fits the
        // database under test.
        const CatalogueStatement &st = m->statementFor(postgres() ? "QPSQL" : "QSQLITE");
        QSqlDatabase db = connection(who);
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(QString::fromStdString(st.sql))) << method;
        // Goes by the placeholders of the statement, not by the attributes. An attribute the
        // statement does not use is ignored, and a placeholder without an attribute is bound as
        // null.
        for (const std::string &p : st.placeholders) {
            const auto it = attributes.find(p);
            q.bindValue(QString::fromStdString(":" + p),
                        it == attributes.end() ? QVariant() : QString::fromStdString(it->second));
        }
        Outcome o;
        // Two failures must be kept apart here: a rule of the database gives an error text, while
        // a version that has moved on gives a successful statement that affects no row and leaves
        // the error empty.
        if (!q.exec())
            o.error = q.lastError().text().toStdString();
        else
            o.changed = q.numRowsAffected() > 0;
        return o;
    }

    Outcome throughService(char who, const std::string &method, const Attributes &attributes) {
        auto &s = m_services[who];
        // Looking up a new person inserts an empty pointer, which is then filled; later steps find
        // the same service.
        if (!s)
            s = service(desk(who));
        std::string param = "<Param";
        // The values go into XML attributes, so quotes and similar characters must be escaped or
        // the parameter would not parse.
        for (const auto &[key, value] : attributes)
            param += " " + key + "=\"" + escapeXmlAttribute(value) + "\"";
        std::string reply, error;
        Outcome o;
        // A negative result means failure. Unlike by hand, a version that has moved on is reported
        // as an error here, with a text of its own.
        o.changed = s->call(method, param + "/>", reply, error) >= 0;
        o.error = error;
        return o;
    }

    // Reads one column for one account set. The SQL must have exactly one placeholder, which takes
    // the number. It uses the settings of the test database instead of a person's, so the check
    // does not depend on a desktop role.
    QString text(const char *sql, int ztbh) {
        return scalar(m_db, QString::fromUtf8(sql), {ztbh}).toString();
    }

    DatabaseSettings m_db;
    ServiceCatalogue m_catalogue = shippedCatalogue();
    // Holds names instead of QSqlDatabase handles, since a stored handle would still be in use
    // when TearDown removes the connection.
    std::map<char, QString> m_connections;
    std::map<char, std::unique_ptr<SqlBusinessService>> m_services;
};

QV_INSTANTIATE_ON_BOTH_DRIVERS(MakerChecker);

TEST_P(MakerChecker, AttacksFailThroughTheServiceAndByHand) {
    // Counts up before each run, so the four cases in two ways take account sets 1 to 8 and no run
    // sees the changes of another.
    int ztbh = 0;
    for (const Case &c : kAttacks) {
        for (const bool hand : {false, true}) {
            ++ztbh;  // an account set of its own, verified at version 1
            SCOPED_TRACE(std::string(c.what) + (hand ? ", by hand" : ", through the service"));
            int expectedAudit = 0;
            for (const Step &s : c.steps) {
                SCOPED_TRACE(std::string(1, s.who) + " " + s.method);
                Attributes a = s.attributes;
                a["Ztbh"] = std::to_string(ztbh);
                // emplace does not overwrite, so a User given by the step stays, such as " FZR01 "
                // in case (d). Otherwise the person's role name is filled in.
                a.emplace("User", role(s.who).toStdString());
                const Outcome o =
                    hand ? byHand(s.who, s.method, a) : throughService(s.who, s.method, a);
                EXPECT_EQ(o.changed, s.changes) << o.error;
                if (!s.changes) {
                    // Picks the text to look for: the rule's own if there is one, else the
                    // service's text for a changed record. By hand a moved version gives no text,
                    // and as an empty string is found in any string, the separate check for an
                    // empty error further down decides that case.
                    const std::string why = s.refusal ? s.refusal
                                            : hand    ? std::string()
                                                      : std::string(kRecordChangedText);
                    EXPECT_NE(o.error.find(why), std::string::npos) << o.error;
                    // The service shows a rule's refusal as the sentence the rule wrote,
                    // without the driver's words around it.
                    if (!hand && s.refusal) {
                        const std::string lead = "执行失败：";
                        // Takes what follows the lead. It must begin with the rule's sentence,
                        // which rfind at position 0 tests, and it must hold no Latin letters,
                        // which the words of a driver or of SQL would bring in.
                        const std::string tail = o.error.substr(o.error.find(lead) + lead.size());
                        EXPECT_EQ(tail.rfind(why, 0), 0U) << o.error;
                        EXPECT_TRUE(std::none_of(tail.begin(), tail.end(), [](char c) {
                            return std::isalpha(c) != 0;
                        })) << o.error;
                    }
                    if (hand && !s.refusal) {
                        EXPECT_EQ(o.error, "");
                    }
                }
                // Only accepted changes are audited. Case (a) expects two rows for its two edits
                // and none for the refused verification.
                expectedAudit += s.changes ? 1 : 0;
            }
            EXPECT_EQ(
                scalar(m_db, "SELECT state FROM account_sets WHERE l_ztbh = ?", {ztbh}).toInt(),
                c.state);
            EXPECT_EQ(text("SELECT VC_LLR FROM account_sets WHERE l_ztbh = ?", ztbh), c.maker);
            EXPECT_EQ(text("SELECT vc_name FROM account_sets WHERE l_ztbh = ?", ztbh), c.name);
            EXPECT_EQ(
                scalar(m_db, "SELECT COUNT(*) FROM account_set_audit WHERE l_ztbh = ?", {ztbh})
                    .toInt(),
                expectedAudit);
        }
    }
}

// Statements no method sends: each is refused, and nothing changes.
TEST_P(MakerChecker, StatementsOutsideTheWorkflowAreRefused) {
    // Puts account set 1 into state 3 with maker fzr01 and writes the one audit row counted at the
    // end. Account set 2 stays verified, so a direct verification can be tried on it as well.
    ASSERT_TRUE(
        byHand(
            'A', "Account_Set_Edit",
            {{"Ztbh", "1"}, {"Version", "1"}, {"Name", "X"}, {"Fzr", "fzr01"}, {"User", "fzr01"}})
            .changed);
    struct Raw {
        const char *sql;
        // Marks statements about privileges and table ownership, which are tried only where
        // desktops have login roles of their own.
        bool postgresOnly;
    };
    const Raw raws[] = {
        {"UPDATE account_sets SET state = 1, VC_FHR = 'fzr02' WHERE l_ztbh = 1", false},
        {"UPDATE account_sets SET VC_LLR = 'fzr02' WHERE l_ztbh = 1", false},
        // The action's outcome is the database's: the state written here is ignored, and a
        // verification by the maker refused.
        {"UPDATE account_sets SET vc_action = 'verify', vc_actor = 'fzr01', VC_LLR = 'fzr02' "
         "WHERE l_ztbh = 1",
         false},
        {"UPDATE account_sets SET vc_action = 'verify', vc_actor = 'fzr01' WHERE l_ztbh = 2",
         false},
        {"DELETE FROM account_sets WHERE l_ztbh = 1", false},
        {"INSERT INTO account_sets (l_ztbh, vc_name, state) VALUES (99, 'x', 1)", false},
        {"UPDATE account_set_audit SET vc_user = 'fzr02'", false},
        {"DELETE FROM account_set_audit", false},
        {"TRUNCATE account_set_audit", true},
        {"ALTER TABLE account_sets DISABLE TRIGGER ALL", true},
        {"DROP TABLE account_set_audit", true},
        {"CREATE TABLE mine (x INTEGER)", true},
    };
    for (const Raw &r : raws) {
        if (r.postgresOnly && !postgres())
            continue;
        QSqlQuery q(connection('A'));
        // A refusal must be an error of the statement itself. One that ran and affected no row
        // would fail this check.
        EXPECT_FALSE(q.exec(QString::fromUtf8(r.sql))) << r.sql;
    }
    // These values are the ones the edit at the start left. The 12 account sets show that neither
    // the insert nor the delete took effect, and the single audit row that the history was neither
    // extended nor emptied.
    EXPECT_EQ(scalar(m_db, "SELECT state FROM account_sets WHERE l_ztbh = 1").toInt(), 3);
    EXPECT_EQ(text("SELECT VC_LLR FROM account_sets WHERE l_ztbh = ?", 1), "fzr01");
    EXPECT_EQ(scalar(m_db, "SELECT state FROM account_sets WHERE l_ztbh = 2").toInt(), 1);
    EXPECT_EQ(scalar(m_db, "SELECT COUNT(*) FROM account_set_audit").toInt(), 1);
    EXPECT_EQ(scalar(m_db, "SELECT COUNT(*) FROM account_sets").toInt(), 12);
}

// The history a desktop reads is the database's record, with its own user and versions.
TEST_P(MakerChecker, TheHistoryListsEachChange) {
    // The versions form a chain on account set 4: each step names the one its predecessor
    // produced, and the last leaves version 4. ASSERT stops at the first step that fails, as the
    // later ones could not match.
    for (const Step &s :
         {Step{'A', "Account_Set_Edit", {{"Version", "1"}, {"Name", "X"}, {"Fzr", "fzr01"}}, true},
          Step{'B', "Account_Set_Verify", {{"Version", "2"}}, true},
          Step{'B', "Account_Set_UnVerify", {{"Version", "3"}}, true}}) {
        Attributes a = s.attributes;
        a["Ztbh"] = "4";
        a["User"] = role(s.who).toStdString();
        ASSERT_TRUE(throughService(s.who, s.method, a).changed) << s.method;
    }
    // The reader is a third person who made none of the changes, so the history is not limited to
    // the reader's own.
    auto history = service(desk('C'));
    const RecordsetPtr rs = run(*history, "Account_Set_History", "<Param Ztbh=\"4\"/>");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 3);
    // Oldest change first. The state after one row is the state before the next, 1 to 3 to 1 to 0,
    // and the version is the one the change produced, so it starts at 2.
    const struct {
        const char *user, *action;
        int before, after, version;
    } expected[] = {
        {"fzr01", "edit", 1, 3, 2}, {"fzr02", "verify", 3, 1, 3}, {"fzr02", "unverify", 1, 0, 4}};
    rs->MoveFirst();
    for (const auto &e : expected) {
        EXPECT_EQ(rs->value("vc_user").toString(), e.user);
        EXPECT_EQ(rs->value("vc_action").toString(), e.action);
        EXPECT_EQ(rs->value("l_state_before").toInt(), e.before);
        EXPECT_EQ(rs->value("l_state_after").toInt(), e.after);
        EXPECT_EQ(rs->value("l_version").toInt(), e.version);
        EXPECT_FALSE(rs->value("vc_username").toString().empty());  // from "用户列表"
        EXPECT_FALSE(rs->value("d_time").isNullOrEmpty());
        rs->MoveNext();
    }
}

// One statement changing several account sets, each by an action of its own: every change gets
// its own audit row. A verification and a withdrawal that both take state 3 back to 1 tell apart
// only by the action.
TEST_P(MakerChecker, OneStatementOfSeveralActionsAuditsEachChange) {
    // One statement brings three account sets from state 1 to 3. The name has to change, because a
    // save with the same content is refused.
    QSqlQuery a(connection('A'));
    ASSERT_TRUE(
        a.exec("UPDATE account_sets SET vc_action = 'edit', vc_actor = 'fzr01', "
               "vc_name = vc_name || '*' WHERE l_ztbh IN (1, 2, 3)"))
        << a.lastError().text().toStdString();
    // Sent by the second person, since the maker could not verify the change. The CASE gives each
    // row its own action: account set 1 is verified, 2 withdrawn and 3 deleted.
    QSqlQuery b(connection('B'));
    ASSERT_TRUE(
        b.exec("UPDATE account_sets SET vc_actor = 'fzr02', vc_action = CASE l_ztbh "
               "WHEN 1 THEN 'verify' WHEN 2 THEN 'withdraw' ELSE 'delete' END "
               "WHERE l_ztbh IN (1, 2, 3)"))
        << b.lastError().text().toStdString();
    QSqlQuery q(connection('C'));
    // Sorted by account set and then by l_id, so the edit of each comes before what followed it.
    ASSERT_TRUE(
        q.exec("SELECT l_ztbh, vc_user, vc_action, l_state_before, l_state_after, "
               "l_version FROM account_set_audit ORDER BY l_ztbh, l_id"));
    // Each audit row becomes one line of text, such as "1 fzr02 verify 3>1 v3", so a single
    // comparison shows the whole history when it fails. A missing state after the change is
    // written as a dash.
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4>%5 v%6")
                    .arg(q.value(0).toInt())
                    .arg(q.value(1).toString(), q.value(2).toString())
                    .arg(q.value(3).toInt())
                    .arg(q.value(4).isNull() ? QStringLiteral("-") : q.value(4).toString())
                    .arg(q.value(5).toInt());
    EXPECT_EQ(rows, (QStringList{"1 fzr01 edit 1>3 v2", "1 fzr02 verify 3>1 v3",
                                 "2 fzr01 edit 1>3 v2", "2 fzr02 withdraw 3>1 v3",
                                 "3 fzr01 edit 1>3 v2", "3 fzr02 delete 3>4 v3"}));
}

using PostgresRoles = MakerChecker;

// On a server the acting user is the login role whatever the statement says; the catalogue does
// not run as a superuser, nor is the schema made by one.
INSTANTIATE_TEST_SUITE_P(, PostgresRoles, ::testing::Values(TestDriver::Postgres), testDriverName);

// The statements claim fzr02 while the connection is logged in as fzr01. The maker and the audit
// row must name fzr01, and the attempt to verify the own change under the other name must be
// refused like an open one.
TEST_P(PostgresRoles, TheSessionNotTheStatementSaysWhoActs) {
    ASSERT_TRUE(
        byHand(
            'A', "Account_Set_Edit",
            {{"Ztbh", "1"}, {"Version", "1"}, {"Name", "X"}, {"Fzr", "fzr01"}, {"User", "fzr02"}})
            .changed);
    EXPECT_EQ(text("SELECT VC_LLR FROM account_sets WHERE l_ztbh = ?", 1), "fzr01");
    const Outcome own =
        byHand('A', "Account_Set_Verify", {{"Ztbh", "1"}, {"Version", "2"}, {"User", "fzr02"}});
    EXPECT_FALSE(own.changed);
    EXPECT_NE(own.error.find("修改人不能复核"), std::string::npos) << own.error;
    EXPECT_EQ(text("SELECT vc_user FROM account_set_audit WHERE l_ztbh = ?", 1), "fzr01");

    const TestPgServer &server = TestPgServer::get();
    auto superuser = service(server.settings(m_db.database, server.admin));
    std::string reply, error;
    // A superuser's call must fail even for this harmless read, and the message has to name the
    // login, so that the user sees which account to replace.
    EXPECT_LT(superuser->call("Get_Session_User", "<Param/>", reply, error), 0);
    EXPECT_NE(error.find("超级用户"), std::string::npos) << error;
    EXPECT_NE(error.find(server.admin.toStdString()), std::string::npos) << error;
    try {
        createDemoDatabase(server.settings(m_db.database, server.admin), {});
        FAIL() << "a superuser made the schema";
    } catch (const Exception &e) {
        // The text matters here: this database already holds the tables, which is also a reason to
        // throw. Only the word for superuser shows that the login was the cause.
        EXPECT_NE(std::string(e.what()).find("超级用户"), std::string::npos) << e.what();
    }
}

// The desktops' rights are what the catalogue needs: every read method and the clearing of an
// exception run as a desktop role.
TEST_P(PostgresRoles, ADesktopRoleRunsTheCatalogue) {
    auto desktop = service(desk('C'));
    const std::string day = "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>";
    // Only a recordset is asked for, not its content, because a missing right would already make
    // the call fail.
    for (const auto &[method, param] : std::vector<std::pair<std::string, std::string>>{
             {"ProcessOverview", day},
             {"ZZJDZL_Chart_List", day},
             {"Account_Set_List", "<Param/>"},
             {"Account_Set_Record", "<Param Ztbh=\"1\"/>"},
             {"Get_Dictionary", "<Param DictName=\"用户列表\"/>"},
             {"Get_Account_SysParam", "<Param FundID=\"0\" Param=\"XTCS_ZZJDSXSJ\"/>"},
             {"Get_Database_Date", "<Param/>"}})
        EXPECT_TRUE(run(*desktop, method, param)) << method;
    const RecordsetPtr open = run(*desktop, "ProcessException", day);
    // The null test comes first, so the count is never asked of a recordset that does not exist.
    ASSERT_TRUE(open && open->RecordCount() > 0);
    open->MoveFirst();
    // The exception to clear is taken from the list just read, so its key is sure to match a row.
    // The error text is free text and is escaped for the XML attribute; the other values are
    // numbers.
    const std::string clear = "<Param Ywrq=\"" + std::to_string(kDate) + "\" Ztbh=\"" +
                              open->value("l_ztbh").toString() + "\" ErrCode=\"" +
                              open->value("l_errCode").toString() + "\" ErrText=\"" +
                              escapeXmlAttribute(open->value("vc_error").toString()) + "\"/>";
    EXPECT_TRUE(run(*desktop, "Liquidate_Exception", clear));
    const RecordsetPtr user = run(*desktop, "Get_Session_User", "<Param/>");
    ASSERT_TRUE(user);
    // The call passes no user, so the name can only come from the login role of the session.
    EXPECT_EQ(user->value("vc_user").toString(), "fzr03");
}

}  // namespace
