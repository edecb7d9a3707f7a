// qvlist's verification workflow against a real demo database, a SQLite file and one on the
// tests' PostgreSQL server, with two users: the transitions of each command, the maker-checker
// refusal and the batch verification.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <cmath>

#include "host/list/AccountSetDialog.h"
#include "host/list/AccountSetList.h"
#include "host/list/ListDatabase.h"
#include "host/list/ListWindow.h"
#include "host/service/DemoData.h"
#include "host/service/SchemaVersion.h"
#include "host/service/SqlBusinessService.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"
#include "platform/widgets/ColumnEh.h"
#include "platform/widgets/DBGridEh.h"
#include "tests/support/TestPgServer.h"

namespace {

// An account set as the table holds it, read past the list and the service.
struct Row {
    int state = -1;  // -1: no such account set
    QString name;
    QString modifier;
    QString verifier;
};

// Two users work on one database. The business service is process-wide, so whoever acts must first
// put their own service behind the gateway, with use() or list(). Message boxes and the edit
// dialog are replaced by hooks that record what was shown and answer from the fixture's fields, so
// no test blocks on a modal window.
class AccountSetWorkflow : public ::testing::TestWithParam<TestDriver> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("list.sqlite"));
        // PostgreSQL gets a database made for this one test; SQLite gets a file in the temporary
        // folder.
        if (GetParam() == TestDriver::Postgres) {
            serverDatabase = TestPgServer::createDatabase(QStringLiteral("qvlist"));
            settings = TestPgServer::get().settings(serverDatabase);
        } else {
            settings.database = path;
        }
        // The tests count on account sets 1 to 5 being there: selecting everything gives 5, and a
        // new one gets a number above 5.
        createDemoDatabase(settings,
                           {5, 3, 7, static_cast<std::int32_t>(std::trunc(oleDateNow())), 0});
        SetMsgBoxHook([this](const std::string &text, const std::string &, int) {
            messages.push_back(QString::fromStdString(text));
        });
        // Stands in for the person at the dialog. The title is recorded even when the answer is
        // no, so a test can tell a declined dialog from one that never opened. The last person in
        // charge is chosen, and only if there is one, since back() needs a list that is not empty.
        SetAccountSetDialogHook([this](AccountSetForm &form) {
            dialogs.push_back(form.title);
            if (!answer)
                return false;
            form.name = enteredName;
            if (!form.persons.isEmpty())
                form.personInCharge = form.persons.back().first;
            return true;
        });
        // The users come last because their constructors already read from the database. Bob is
        // made second, so his service is the one behind the gateway when a test starts.
        alice = std::make_unique<User>(desk(QStringLiteral("fzr01")));
        bob = std::make_unique<User>(desk(QStringLiteral("fzr02")));
    }
    // The order matters. The gateway drops its pointer before the services go, the hooks, which
    // capture this fixture, are taken out before it ends, and the users are gone before the drop,
    // since PostgreSQL refuses to drop a database that still has sessions.
    void TearDown() override {
        SetBusinessService(nullptr);
        alice.reset();
        bob.reset();
        SetAccountSetDialogHook({});
        SetMsgBoxHook({});
        if (!serverDatabase.isEmpty())
            TestPgServer::dropDatabase(serverDatabase);
    }

    struct Desk {
        DatabaseSettings settings;
        QString user;  // what --user says on SQLite; on PostgreSQL the login role says it
    };
    // On PostgreSQL the user is part of the connection settings and the name stays empty; on
    // SQLite both users share the settings and differ by name only.
    Desk desk(const QString &user) const {
        if (GetParam() == TestDriver::Postgres)
            return {TestPgServer::get().settings(serverDatabase, user), {}};
        return {settings, user};
    }

    // One user's qvlist: its own service (its own login role on PostgreSQL) behind the gateway
    // while it acts, and a frame with the handlers, loaded.
    struct User {
        // The handlers hold a pointer to the frame, so the frame is declared before them.
        std::unique_ptr<SqlBusinessService> service;
        TBaseListFrame frame;
        std::unique_ptr<TAccountSetList> handlers;
        explicit User(const Desk &desk)
            : service(std::make_unique<SqlBusinessService>(
                  ServiceCatalogue::loadFile(QDir(QCoreApplication::applicationDirPath())
                                                 .filePath(QStringLiteral("catalogue.xml"))
                                                 .toStdString()),
                  desk.settings)) {
            // Comes first in the body: resolving the user and loading the list both go through
            // whatever service is behind the gateway, and that must be this user's.
            use();
            handlers = std::make_unique<TAccountSetList>(&frame, ResolveListUser(desk.user));
            frame.RefreshData();
        }
        ~User() { handlers.reset(); }
        // Returns the user, so the switch and the action can stand in one expression, as in
        // use().frame.RefreshData().
        User &use() {
            SetBusinessService(service.get());
            return *this;
        }
        // Switches the gateway as well, so list() commands run as this user. Reaching for frame
        // directly does not switch, which is why frame actions that need the service are written
        // with use().
        TAccountSetList &list() { return use().handlers.operator*(); }
    };

    // Reads the row over a separate connection, so a test sees what was stored and not what a list
    // shows. With no such row the defaults remain and state is -1.
    Row row(int ztbh) {
        Row r;
        QSqlDatabase db = OpenTestConnection(settings, "check");
        {
            EXPECT_TRUE(db.isOpen());
            QSqlQuery q(db);
            q.prepare("SELECT state, vc_name, VC_LLR, VC_FHR FROM account_sets WHERE l_ztbh = ?");
            q.addBindValue(ztbh);
            EXPECT_TRUE(q.exec());
            if (q.next())
                r = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString()};
            db.close();
        }
        // Query and handle must both be gone before removeDatabase(), or Qt warns that the
        // connection is still in use. The inner block ends the query, this line the handle.
        db = {};
        QSqlDatabase::removeDatabase("check");
        return r;
    }

    QTemporaryDir folder;
    QString path;
    DatabaseSettings settings;
    QString serverDatabase;  // on PostgreSQL, dropped afterwards
    std::vector<QString> messages;
    std::vector<QString> dialogs;
    bool answer = true;
    QString enteredName = QStringLiteral("测试账套");
    std::unique_ptr<User> alice;  // fzr01
    std::unique_ptr<User> bob;    // fzr02
};

QV_INSTANTIATE_ON_BOTH_DRIVERS(AccountSetWorkflow);

TEST_P(AccountSetWorkflow, UsersComeFromTheDictionary) {
    // Needed for PostgreSQL: an empty name resolves to the login role of the service behind the
    // gateway, here Bob's.
    bob->use();
    if (GetParam() == TestDriver::Postgres) {
        // The login role is the user; naming another is refused, naming it changes nothing.
        EXPECT_EQ(ResolveListUser({}).value, QStringLiteral("fzr02"));
        EXPECT_EQ(ResolveListUser(QStringLiteral("FZR02")).value, QStringLiteral("fzr02"));
        EXPECT_THROW(ResolveListUser(QStringLiteral("fzr01")), Exception);
    } else {
        EXPECT_EQ(ResolveListUser({}).value, QStringLiteral("admin"));  // the first entry
        // Case and surrounding blanks do not count, and the result is the dictionary's spelling,
        // "fzr02". A caption finds its user too, as checked below.
        EXPECT_EQ(ResolveListUser(QStringLiteral(" FZR02")).value, QStringLiteral("fzr02"));
        EXPECT_THROW(ResolveListUser(QStringLiteral("nobody")), Exception);
    }
    EXPECT_EQ(bob->list().user().value, QStringLiteral("fzr02"));
    EXPECT_EQ(ResolveListUser(bob->list().user().caption).value, QStringLiteral("fzr02"));
    // The modified-by and verified-by columns show the users' names for their codes.
    for (const char *field : {"VC_LLR", "VC_FHR"}) {
        TColumnEh *column = alice->frame.FindColumn(field, false);
        ASSERT_NE(column, nullptr) << field;
        // KeyList and PickList run in parallel: the place of a code in the first is the place of
        // its name in the second.
        const int at = column->KeyList().IndexOf("fzr02");
        ASSERT_GE(at, 0) << field;
        EXPECT_EQ(QString::fromStdString(column->PickList()[at]), bob->list().user().caption);
    }
}

// Each step: who acts, on which account set, and the row afterwards (or the refusal).
TEST_P(AccountSetWorkflow, Transitions) {
    // One chain of steps on a shared database, so their order is part of the test: a step starts
    // from the state the earlier ones left, and a refused step must leave that state as it was.
    enum Cmd { New, Edit, Del, Verify, Undo, UnVerify };
    struct Step {
        const char *what;
        char who;  // 'A' or 'B'
        Cmd cmd;
        int ztbh;  // 0: the account set made by the first step
        int state;
        const char *name;      // nullptr: not checked
        const char *modifier;  // nullptr: not checked
        bool refused = false;
        const char *entered = "测试账套";  // the name typed into the dialog
    };
    // The states as the steps show them: 0 not verified, 1 verified, 2 new, 3 edited, 4 deletion
    // pending, 5 void. The new account set goes 2, 1, 0, 3, 4 and, withdrawn, back to 0 with its
    // first name, because a withdrawal undoes the edit and the deletion together. Account set 1
    // goes from 1 to 3 and back to 1.
    const Step steps[] = {
        {"new is added, by its maker", 'A', New, 0, 2, "测试账套", "fzr01"},
        {"its maker cannot verify it", 'A', Verify, 0, 2, nullptr, "fzr01", true},
        {"another user verifies", 'B', Verify, 0, 1, "测试账套", "fzr01"},
        {"cancel verification", 'B', UnVerify, 0, 0, nullptr, nullptr},
        {"cancel again is refused", 'B', UnVerify, 0, 0, nullptr, nullptr, true},
        {"edit of a verified account set", 'B', Edit, 1, 3, "改名", "fzr02", false, "改名"},
        {"withdraw restores name, state and modifier", 'B', Undo, 1, 1, nullptr, ""},
        {"edit of an unverified one", 'A', Edit, 0, 3, "改名", "fzr01", false, "改名"},
        {"a save that changes nothing is refused", 'A', Edit, 0, 3, "改名", "fzr01", true, "改名"},
        {"delete on top of the edit", 'A', Del, 0, 4, "改名", "fzr01"},
        {"withdraw goes back before both", 'A', Undo, 0, 0, "测试账套", "fzr01"},
        {"withdraw with nothing pending is refused", 'A', Undo, 0, 0, nullptr, nullptr, true},
        {"delete", 'B', Del, 2, 4, nullptr, "fzr02"},
        {"deleter cannot verify", 'B', Verify, 2, 4, nullptr, nullptr, true},
        {"a verified deletion voids", 'A', Verify, 2, 5, nullptr, nullptr},
        {"a void account set cannot be edited", 'A', Edit, 2, 5, nullptr, nullptr, true},
    };
    // Filled in by the first step; the steps with ztbh 0 mean this account set.
    int made = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        enteredName = QString::fromUtf8(s.entered);
        User &u = s.who == 'A' ? *alice : *bob;
        u.use().frame.RefreshData();  // what the other user did shows after a reload
        const int ztbh = s.ztbh == 0 ? made : s.ztbh;
        const Variant id(ztbh);
        // Emptied for each step, so the count below is that of this step alone.
        messages.clear();
        bool changed = false;
        switch (s.cmd) {
            case New: {
                Variant created;
                changed = u.list().AddNode(created);
                made = static_cast<int>(created.toInt());
                EXPECT_GT(made, 5);
                break;
            }
            case Edit:
                changed = u.list().EditNode(id);
                break;
            case Del:
                changed = u.list().DelNode(id);
                break;
            case Verify:
                changed = u.list().VerifyNode(id);
                break;
            case Undo:
                changed = u.list().UndoNode(id);
                break;
            case UnVerify:
                changed = u.list().UnVerifyNode(id);
                break;
        }
        EXPECT_EQ(changed, !s.refused);
        // A refusal shows exactly one message, and a command that works shows none.
        EXPECT_EQ(messages.size(), s.refused ? 1u : 0u);
        // For the New step ztbh was taken before the account set existed and is still 0, so the
        // number has to come from made.
        const Row r = row(s.cmd == New ? made : ztbh);
        EXPECT_EQ(r.state, s.state);
        if (s.name) {
            EXPECT_EQ(r.name, QString::fromUtf8(s.name));
        }
        // An empty string is checked as well: after the withdrawal on account set 1 no modifier
        // may be left. Only nullptr skips the check.
        if (s.modifier) {
            EXPECT_EQ(r.modifier, QString::fromUtf8(s.modifier));
        }
        if (s.cmd == Verify && !s.refused) {
            EXPECT_EQ(r.verifier, u.list().user().value);
        }
    }
    enteredName = QStringLiteral("测试账套");
    // The maker's refusal names the rule.
    alice->use().frame.RefreshData();
    Variant created;
    ASSERT_TRUE(alice->list().AddNode(created));
    // The new account set must be in the loaded list before it can be verified.
    alice->use().frame.RefreshData();
    messages.clear();
    EXPECT_FALSE(alice->list().VerifyNode(created));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("不能由您复核"))) << messages[0].toStdString();
}

// The new account set is in state 2 and the deletion makes it 4. A withdrawal goes back before
// both, and as nothing was there before the creation, the row itself goes.
TEST_P(AccountSetWorkflow, WithdrawingANewAccountSetRemovesIt) {
    Variant created;
    ASSERT_TRUE(alice->list().AddNode(created));
    alice->use().frame.RefreshData();
    ASSERT_TRUE(alice->list().DelNode(created));
    alice->use().frame.RefreshData();
    ASSERT_TRUE(alice->list().UndoNode(created));
    EXPECT_EQ(row(static_cast<int>(created.toInt())).state, -1);
}

TEST_P(AccountSetWorkflow, DecliningADialogChangesNothing) {
    answer = false;
    Variant created;
    EXPECT_FALSE(alice->list().AddNode(created));
    EXPECT_FALSE(alice->list().EditNode(Variant(1)));
    EXPECT_EQ(row(1).state, 1);
    // Number 6 is the one a first new account set would follow the five with, so it must not
    // exist.
    EXPECT_EQ(row(6).state, -1);
    // Both commands did open their dialog; it was the answer that stopped them.
    EXPECT_EQ(dialogs.size(), 2u);
}

TEST_P(AccountSetWorkflow, CommandsThroughTheFrameReloadOntoTheRecord) {
    // Bob edits account set 3 through the frame's command, Alice verifies it the same way.
    bob->frame.dsData()->DataSet()->setRecNo(3);
    // Two clicks on the title select everything and then nothing, which leaves an empty selection,
    // and the edit then falls back to the current record.
    bob->frame.DBGridEh1TitleClick(bob->frame.FindColumn("_Select", false));  // all
    bob->frame.DBGridEh1TitleClick(bob->frame.FindColumn("_Select", false));  // none
    bob->use().frame.acEditExecute(nullptr);                                  // rule A: current
    EXPECT_EQ(row(3).state, 3);
    EXPECT_EQ(bob->frame.GetNodeID(), Variant(3));
    alice->use().frame.RefreshData();
    // The cursor is on 3, the account set that does wait for verification, so the checks below can
    // tell the current record from the selected one.
    alice->frame.dsData()->DataSet()->setRecNo(3);
    alice->use().frame.acVerifyExecute(nullptr);  // rule B: nothing selected, nothing happens
    EXPECT_EQ(row(3).state, 3);
    alice->frame.DBGridEh1TitleClick(alice->frame.FindColumn("_Select", false));
    ASSERT_GT(alice->frame.SelectedNodes()->Count(), 0);
    EXPECT_EQ(alice->frame.SelectedNodes()->Get(0), Variant(1));
    alice->use().frame.acVerifyExecute(nullptr);  // the first selected: account set 1, verified
    // The selection wins over the cursor: account set 1 was tried and 3 left alone. As messages
    // was not cleared in this test, the single entry also shows that the earlier attempt with
    // nothing selected stayed silent.
    ASSERT_EQ(messages.size(), 1u);               // nothing to verify there
    EXPECT_EQ(row(3).state, 3);
}

TEST_P(AccountSetWorkflow, BatchVerificationInOneStatement) {
    enteredName = QStringLiteral("甲改");
    ASSERT_TRUE(alice->list().EditNode(Variant(1)));
    enteredName = QStringLiteral("乙改");
    // Bob's list is the one loaded in SetUp, which will do here, as Alice has changed account set
    // 1 only.
    ASSERT_TRUE(bob->list().EditNode(Variant(2)));
    ASSERT_TRUE(bob->list().DelNode(Variant(4)));
    alice->use().frame.RefreshData();
    // Alice selects everything: 1 is hers, 2 and 4 are Bob's, 3 and 5 are verified already.
    alice->frame.DBGridEh1TitleClick(alice->frame.FindColumn("_Select", false));
    ASSERT_EQ(alice->frame.SelectedNodes()->Count(), 5);
    messages.clear();
    alice->list().BatchVerify();
    ASSERT_EQ(messages.size(), 1u);
    // Of the five, 2 goes from 3 to 1 and 4 from 4 to 5, which makes two verified. Account set 1
    // is refused as Alice's own change, and 3 and 5 have nothing pending, which makes three
    // refused.
    EXPECT_EQ(
        messages[0],
        QStringLiteral("已复核 2 个账套，拒绝 3 个（其中本人修改的 1 个；其余没有待复核的修改）"));
    EXPECT_EQ(row(1).state, 3);
    EXPECT_EQ(row(2).state, 1);
    EXPECT_EQ(row(2).verifier, QStringLiteral("fzr01"));
    EXPECT_EQ(row(4).state, 5);
    EXPECT_EQ(row(3).state, 1);
    // The list was reloaded: the selection survives it.
    EXPECT_EQ(alice->frame.SelectedNodes()->Count(), 5);
}

TEST_P(AccountSetWorkflow, EveryCommandHasAKeyAndBatchVerifyRunsFromIt) {
    alice->use();  // Alice's service (her login role on PostgreSQL) behind the gateway
    // The window has a frame of its own, apart from alice->frame, but works through the same
    // gateway, so Alice's service has to be in place first.
    ListWindow window(ResolveListUser(desk(QStringLiteral("fzr01")).user), QStringLiteral("测试"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));  // window shortcuts need it
    window.frame()->RefreshData();
    // The reload's wait form came and went; the window has the activation back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char *button;
        QKeySequence keys;
    };
    const Case cases[] = {
        {"tb_acVerify", QKeySequence(Qt::Key_F7)},
        {"tb_acUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"tb_acUnVerify", QKeySequence(Qt::SHIFT | Qt::Key_F7)},
        {"tb_BatchVerify", QKeySequence(Qt::CTRL | Qt::Key_F7)},
    };
    for (const Case &c : cases) {
        const auto *button = window.toolBar()->findChild<QAction *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->shortcut(), c.keys) << c.button;
    }
    TDBGridEh *grid = window.frame()->DBGridEh1();
    grid->setFocus();
    // Sent to the grid, which has the focus: Ctrl+A selects the rows there. Ctrl+F7 below is sent
    // to the same grid and must still reach the window's batch command.
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window.frame()->SelectedNodes()->Count(), 5);
    EXPECT_EQ(window.countsLabel()->text(), QStringLiteral("共 5 条 · 已选 5 条"));
    messages.clear();
    QTest::keyClick(grid, Qt::Key_F7, Qt::ControlModifier);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("已复核"))) << messages[0].toStdString();
}

// The entries come oldest first. Account set 1 is edited and then verified, which takes its
// version from 1 over 2 to 3; the new one is created and withdrawn.
TEST_P(AccountSetWorkflow, TheHistoryShowsEachChangeInTheListsWords) {
    enteredName = QStringLiteral("甲改");
    ASSERT_TRUE(alice->list().EditNode(Variant(1)));
    bob->use().frame.RefreshData();
    ASSERT_TRUE(bob->list().VerifyNode(Variant(1)));
    Variant created;
    ASSERT_TRUE(bob->list().AddNode(created));
    bob->use().frame.RefreshData();
    ASSERT_TRUE(bob->list().UndoNode(created));

    std::string error;
    const QList<HistoryEntry> one = alice->list().History(Variant(1), error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(one.size(), 2);
    EXPECT_EQ(one[0].action, QStringLiteral("修改"));
    EXPECT_EQ(one[0].user, alice->list().user().caption + QStringLiteral("（fzr01）"));
    EXPECT_EQ(one[0].stateBefore, QStringLiteral("复核"));
    EXPECT_EQ(one[0].stateAfter, QStringLiteral("修改"));
    EXPECT_EQ(one[1].action, QStringLiteral("复核"));
    EXPECT_EQ(one[1].version, 3);
    EXPECT_FALSE(one[1].time.isEmpty());
    // A withdrawn new account set is gone, its record stays.
    const QList<HistoryEntry> gone = alice->list().History(created, error);
    ASSERT_EQ(gone.size(), 2);
    EXPECT_EQ(gone[1].action, QStringLiteral("撤回"));
    EXPECT_EQ(gone[1].stateAfter, QStringLiteral("（已移除）"));
}

TEST(ListDatabase, OnlyTheDemoDatabaseGetsTheVerificationColumns) {
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("old.sqlite"));
    {
        // In a block of its own, so that the handle and the query are gone before removeDatabase()
        // below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "old");
        db.setDatabaseName(old);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec("CREATE TABLE account_sets (l_ztbh INTEGER PRIMARY KEY, vc_name "
                   "VARCHAR(200), fzr VARCHAR(32))"));
        db.close();
    }
    QSqlDatabase::removeDatabase("old");
    // Caught by hand instead of with EXPECT_THROW, because the message has to name both the
    // version found and the one needed.
    try {
        PrepareListDatabase(old);
        FAIL() << "a database qvlist did not make is refused";
    } catch (const Exception &e) {
        EXPECT_NE(std::string(e.what()).find("的版本 1 低于本程序所需的版本 " +
                                             std::to_string(kServiceSchemaVersion)),
                  std::string::npos)
            << e.what();
    }
    // No such file exists yet, so the call makes the database and reports it as its own. The
    // second call finds it there and must accept it.
    const QString fresh = folder.filePath(QStringLiteral("new.sqlite"));
    const ListDatabase made = PrepareListDatabase(fresh);
    EXPECT_TRUE(made.own);
    EXPECT_NO_THROW(PrepareListDatabase(fresh));
}

// qvlist as a process, with a home of its own; the exit code, stdout and stderr.
struct ListRun {
    int code = -1;
    QString out;
    QString err;
};

// Starts the program that lies beside the test and waits up to a minute for it. Home, data and
// settings folders are inside the temporary folder, so the settings of whoever runs the tests stay
// out of it. A configHome of its own gives a second user separate settings over the same data.
ListRun runList(const QTemporaryDir &folder, const QStringList &arguments,
                const QString &configHome = {}) {
    QProcess list;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The C locale, whatever the machine's: the texts as written.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"),
               configHome.isEmpty() ? folder.filePath(QStringLiteral("config")) : configHome);
    list.setProcessEnvironment(env);
    list.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qvlist")),
               arguments);
    EXPECT_TRUE(list.waitForFinished(60000));
    return {list.exitCode(), QString::fromUtf8(list.readAllStandardOutput()),
            QString::fromUtf8(list.readAllStandardError())};
}

TEST(QvList, ExportsTheListWithoutAWindow) {
    QTemporaryDir folder;
    const QString db = folder.filePath(QStringLiteral("demo.sqlite"));
    const QString csv = folder.filePath(QStringLiteral("list.csv"));
    const ListRun ok = runList(folder, {"--db", db, "--export", csv});
    ASSERT_EQ(ok.code, 0) << ok.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the three-byte UTF-8 byte order mark, which is cut off below before the
    // text is split.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Lines end in CR LF, so splitting leaves an empty piece after the last one. It is skipped,
    // and the record count is then the number of lines less the header.
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("序号,状态,账套号,账套,负责人,修改人,复核人"));
    EXPECT_TRUE(ok.out.contains(QStringLiteral("已导出 %1 条记录").arg(lines.size() - 1)))
        << ok.out.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,复核,1,")));  // captions, not codes

    const QString xlsx = folder.filePath(QStringLiteral("list.xlsx"));
    EXPECT_EQ(runList(folder, {"--db", db, "--export", xlsx}).code, 0);
    EXPECT_GT(QFileInfo(xlsx).size(), 0);
    const ListRun bad = runList(folder, {"--db", db, "--export", folder.filePath("list.txt")});
    // An unsupported file type ends with code 2, whereas the unknown user in a later test ends
    // with code 1.
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral(".xlsx 或 .csv"))) << bad.err.toStdString();
}

// Each user's settings file holds that user's columns: one who hid the name column exports
// without it, another user of the same installation and database still has it.
TEST(QvList, TwoUsersKeepTheirColumnsApart) {
    QTemporaryDir folder;
    const QString db = folder.filePath(QStringLiteral("demo.sqlite"));
    const QString alice = folder.filePath(QStringLiteral("alice"));
    const QString bob = folder.filePath(QStringLiteral("bob"));
    // Only Alice's folder is made ahead, to hold her settings. Bob's is left to the program, as
    // the last check confirms.
    QDir().mkpath(alice + QStringLiteral("/qvlist"));
    QFile settings(alice + QStringLiteral("/qvlist/settings.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[ListLayout.AccountSets]\ncol.vc_name=3,260,0\n");
    // Closing writes the buffered text out, which must happen before the child process reads the
    // file.
    settings.close();
    auto header = [&](const QString &configHome) {
        const QString csv = configHome + QStringLiteral("/list.csv");
        const ListRun run = runList(folder, {"--db", db, "--export", csv}, configHome);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        QFile file(csv);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // fromUtf8() drops the byte order mark and trimmed() the line end, so the header compares
        // as plain text.
        return QString::fromUtf8(file.readLine()).trimmed();
    };
    EXPECT_EQ(header(alice), QStringLiteral("序号,状态,账套号,负责人,修改人,复核人"));
    EXPECT_EQ(header(bob), QStringLiteral("序号,状态,账套号,账套,负责人,修改人,复核人"));
    EXPECT_TRUE(QFileInfo::exists(bob + QStringLiteral("/qvlist/settings.ini")));  // made at start
}

// The same run as runList, for the tests that read the exit code and stderr only.
std::pair<int, QString> runQvList(const QTemporaryDir &folder, const QStringList &arguments) {
    const ListRun run = runList(folder, arguments);
    return {run.code, run.err};
}

TEST(QvList, RunsWithAScreenshotAndRefusesAnUnknownUser) {
    QTemporaryDir folder;
    const QString db = folder.filePath(QStringLiteral("demo.sqlite"));
    const QString png = folder.filePath(QStringLiteral("list.png"));
    const ListRun ok = runList(folder, {"--db", db, "--user", "fzr02", "--screenshot", png});
    EXPECT_EQ(ok.code, 0) << ok.err.toStdString();
    // The picture is loaded back, so an empty or broken file does not pass as a screenshot.
    EXPECT_FALSE(QImage(png).isNull());
    const ListRun bad = runList(folder, {"--db", db, "--user", "nobody", "--screenshot", png});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("没有用户 nobody"))) << bad.err.toStdString();
}

// The shared demo database as the version before the rules left it: no recorded schema
// version, no declared action, no audit, a user stored as typed. qvlist opens it and adds them in
// one transaction.
TEST(QvList, UpgradesADemoDatabaseOfTheEarlierVersion) {
    QTemporaryDir folder;
    // This is the data folder runList gives the program, so the run below finds the database there
    // without a --db argument.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("data/qvhost"))));
    const QString demo = folder.filePath(QStringLiteral("data/qvhost/demo.sqlite"));
    // Made in the present form and then taken apart step by step until it looks like the earlier
    // one.
    createDemoDatabase(demo, {4, 2, 3, static_cast<std::int32_t>(std::trunc(oleDateNow())), 0});
    // Runs the statements one by one and returns those that failed, in order, so an empty list
    // means success and a test can also name the ones it expects to fail. The connection is closed
    // at the end of each call, so it is not open while qvlist works on the file.
    auto exec = [&](const QStringList &statements) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "earlier");
        db.setDatabaseName(demo);
        EXPECT_TRUE(db.open());
        QStringList failed;
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                failed << sql;
        }
        db.close();
        db = {};
        QSqlDatabase::removeDatabase("earlier");
        return failed;
    };
    // Four tables with three triggers each, twelve statements in all.
    QStringList versionTables;
    for (const char *table :
         {"account_sets", "account_stages", "persons_in_charge", "account_exceptions"})
        for (const char *what : {"new", "change", "gone"})
            versionTables << QStringLiteral("DROP TRIGGER tr_%1_version_%2").arg(table, what);
    versionTables << "DROP TABLE account_set_versions"
                  << "DROP TABLE account_stage_versions"
                  << "DROP TABLE person_versions"
                  << "DROP TABLE account_exception_versions"
                  << "DROP TABLE account_moves"
                  << "DROP TABLE row_version_counter";
    ASSERT_EQ(exec(versionTables), QStringList());
    // The triggers go first because SQLite does not drop a column that a trigger still uses. The
    // update comes last, when no rule is left to stop it, and stores the modifier with a blank and
    // in capitals.
    ASSERT_EQ(exec({"DROP TRIGGER tr_account_sets_new", "DROP TRIGGER tr_account_sets_new_apply",
                    "DROP TRIGGER tr_account_sets_check", "DROP TRIGGER tr_account_sets_apply",
                    "DROP TRIGGER tr_account_sets_delete", "DROP TABLE account_set_audit",
                    "DROP TABLE schema_version", "ALTER TABLE account_sets DROP COLUMN l_version",
                    "ALTER TABLE account_sets DROP COLUMN vc_action",
                    "ALTER TABLE account_sets DROP COLUMN vc_actor",
                    "UPDATE account_sets SET state = 3, VC_LLR = ' FZR01' WHERE l_ztbh = 2"}),
              QStringList());

    const auto [rc, err] =
        runQvList(folder, {"--screenshot", folder.filePath(QStringLiteral("list.png"))});
    EXPECT_EQ(rc, 0) << err.toStdString();
    // fzr01's pending change is still fzr01's, now in the database's own terms.
    const QString own =
        "UPDATE account_sets SET vc_action = 'verify', vc_actor = 'fzr01' "
        "WHERE l_ztbh = 2 AND l_version = 1";
    // Must fail too: it sets the state without declaring an action.
    const QString direct = "UPDATE account_sets SET state = 1 WHERE l_ztbh = 2";
    // The third statement is not in the expected list, so it has to succeed. Its condition on
    // l_version = 1 also shows that upgraded rows start at version 1.
    EXPECT_EQ(exec({own, direct,
                    "UPDATE account_sets SET vc_action = 'verify', vc_actor = 'fzr02' "
                    "WHERE l_ztbh = 2 AND l_version = 1"}),
              (QStringList{own, direct}));
    // The verification went through the rules: raised version, its audit row.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "upgraded");
    db.setDatabaseName(demo);
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        // The LEFT JOIN keeps the account set even without audit rows, and COUNT(h.l_id) would
        // then be 0, so a missing audit shows as a wrong count and not as a missing row.
        ASSERT_TRUE(
            q.exec("SELECT a.state, a.VC_FHR, a.l_version, COUNT(h.l_id) FROM account_sets a "
                   "LEFT JOIN account_set_audit h ON h.l_ztbh = a.l_ztbh "
                   "WHERE a.l_ztbh = 2 GROUP BY a.l_ztbh"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("fzr02"));
        // Raised from 1 to 2 by the one verification that went through; the two refused statements
        // left no version and no audit row behind.
        EXPECT_EQ(q.value(2).toInt(), 2);
        EXPECT_EQ(q.value(3).toInt(), 1);
    }
    db.close();
    db = {};
    QSqlDatabase::removeDatabase("upgraded");
}

}  // namespace
