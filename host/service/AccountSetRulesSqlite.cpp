/*
 * Supplies the SQLite statements that make the database itself run the verification workflow. An
 * insert or update of account_sets passes a checking trigger, which aborts the statement on a
 * broken rule, and then an applying trigger, which computes the new state and adds the audit row.
 * The two are tied together by vc_action and vc_actor: the statement fills them, both triggers
 * read them, and the applying one empties them again. Since all of this happens inside the one
 * statement, a refusal at any point leaves neither a changed account set nor an audit row behind.
 */
#include "host/service/AccountSetRules.h"

// SQLite's triggers cannot change the row being written: a BEFORE trigger checks the declared
// action, an AFTER trigger writes its outcome with a second update of the same row. That update
// clears vc_action, which is how the checking trigger tells it from a statement (every stored
// row has vc_action NULL between statements).

const std::vector<std::string> &sqliteAccountSetRules() {
    // Conditions use IS and IS NOT where NULL can occur: with <> a missing vc_action would compare
    // as NULL and the insert would slip through. The applying trigger takes former values from
    // OLD, so an edit of a row in state 1 at version 5 gives state 3, l_prev_state 1 and version
    // 6. A second edit finds state 3 and keeps the saved values, so a withdrawal returns to the
    // content of state 1, at version 8. An account set in state 2 stays in 2 when edited and has
    // no saved state; verifying state 4 gives 5, which no action accepts.
    static const std::vector<std::string> statements = {
        "CREATE TABLE account_set_audit ("
        " l_id INTEGER NOT NULL PRIMARY KEY,"
        " l_ztbh INTEGER NOT NULL,"
        " vc_user VARCHAR(64) NOT NULL,"
        " d_time VARCHAR(19) NOT NULL,"
        " vc_action VARCHAR(16) NOT NULL,"
        " l_state_before INTEGER,"
        " l_state_after INTEGER,"
        " l_version INTEGER NOT NULL)",
        "CREATE INDEX ix_account_set_audit_ztbh ON account_set_audit (l_ztbh, l_id)",
        "CREATE TRIGGER tr_account_set_audit_no_update BEFORE UPDATE ON account_set_audit "
        "BEGIN SELECT RAISE(ABORT, '操作记录不能修改或删除'); END",
        "CREATE TRIGGER tr_account_set_audit_no_delete BEFORE DELETE ON account_set_audit "
        "BEGIN SELECT RAISE(ABORT, '操作记录不能修改或删除'); END",

        R"(CREATE TRIGGER tr_account_sets_new BEFORE INSERT ON account_sets
BEGIN
    SELECT RAISE(ABORT, '账套只能经复核流程的业务方法新增') WHERE NEW.vc_action IS NOT 'new';
    SELECT RAISE(ABORT, '没有操作人') WHERE COALESCE(lower(trim(NEW.vc_actor)), '') = '';
END)",
        R"(CREATE TRIGGER tr_account_sets_new_apply AFTER INSERT ON account_sets
BEGIN
    UPDATE account_sets SET state = 2, VC_LLR = lower(trim(NEW.vc_actor)), VC_FHR = NULL,
        l_prev_state = NULL, vc_prev_name = NULL, vc_prev_fzr = NULL, vc_prev_llr = NULL,
        l_version = 1, vc_action = NULL, vc_actor = NULL
    WHERE l_ztbh = NEW.l_ztbh;
    INSERT INTO account_set_audit
        (l_ztbh, vc_user, d_time, vc_action, l_state_before, l_state_after, l_version)
    VALUES (NEW.l_ztbh, lower(trim(NEW.vc_actor)), datetime('now', 'localtime'), 'new', NULL,
            2, 1);
END)",

        R"(CREATE TRIGGER tr_account_sets_check BEFORE UPDATE ON account_sets
WHEN OLD.vc_action IS NULL OR NEW.vc_action IS NOT NULL
BEGIN
    SELECT RAISE(ABORT, '账套只能经复核流程的业务方法修改')
    WHERE NEW.vc_action IS NULL OR OLD.vc_action IS NOT NULL OR NEW.l_ztbh <> OLD.l_ztbh
       OR NEW.vc_action NOT IN ('edit', 'delete', 'verify', 'unverify', 'withdraw');
    SELECT RAISE(ABORT, '没有操作人') WHERE COALESCE(lower(trim(NEW.vc_actor)), '') = '';
    SELECT RAISE(ABORT, '账套的状态不允许此操作')
    WHERE NOT CASE NEW.vc_action
        WHEN 'edit' THEN OLD.state IN (0, 1, 2, 3)
        WHEN 'delete' THEN OLD.state IN (0, 1, 2, 3)
        WHEN 'verify' THEN OLD.state IN (0, 2, 3, 4)
        WHEN 'unverify' THEN OLD.state = 1
        ELSE OLD.state IN (2, 3, 4) AND (OLD.l_prev_state IS NOT NULL OR OLD.state IN (2, 4))
    END;
    SELECT RAISE(ABORT, '保存的内容没有变化')
    WHERE NEW.vc_action = 'edit' AND NEW.vc_name IS OLD.vc_name AND NEW.fzr IS OLD.fzr;
    SELECT RAISE(ABORT, '修改人不能复核或取消复核自己的修改')
    WHERE NEW.vc_action IN ('verify', 'unverify')
      AND lower(trim(NEW.vc_actor)) = COALESCE(lower(trim(OLD.VC_LLR)), '');
END)",
        R"(CREATE TRIGGER tr_account_sets_apply AFTER UPDATE ON account_sets
WHEN NEW.vc_action IS NOT NULL
BEGIN
    -- A withdrawn account set that was never verified goes.
    DELETE FROM account_sets
    WHERE l_ztbh = NEW.l_ztbh AND NEW.vc_action = 'withdraw' AND OLD.l_prev_state IS NULL;
    UPDATE account_sets SET
        state = CASE NEW.vc_action
            WHEN 'edit' THEN CASE OLD.state WHEN 2 THEN 2 ELSE 3 END
            WHEN 'delete' THEN 4
            WHEN 'verify' THEN CASE OLD.state WHEN 4 THEN 5 ELSE 1 END
            WHEN 'unverify' THEN 0
            ELSE OLD.l_prev_state END,
        vc_name = CASE NEW.vc_action WHEN 'edit' THEN NEW.vc_name
            WHEN 'withdraw' THEN OLD.vc_prev_name ELSE OLD.vc_name END,
        fzr = CASE NEW.vc_action WHEN 'edit' THEN NEW.fzr
            WHEN 'withdraw' THEN OLD.vc_prev_fzr ELSE OLD.fzr END,
        VC_LLR = CASE WHEN NEW.vc_action IN ('edit', 'delete') THEN lower(trim(NEW.vc_actor))
            WHEN NEW.vc_action = 'withdraw' THEN OLD.vc_prev_llr ELSE OLD.VC_LLR END,
        VC_FHR = CASE NEW.vc_action WHEN 'verify' THEN lower(trim(NEW.vc_actor))
            ELSE OLD.VC_FHR END,
        l_prev_state = CASE WHEN NEW.vc_action NOT IN ('edit', 'delete') THEN NULL
            WHEN OLD.state IN (0, 1) THEN OLD.state ELSE OLD.l_prev_state END,
        vc_prev_name = CASE WHEN NEW.vc_action NOT IN ('edit', 'delete') THEN NULL
            WHEN OLD.state IN (0, 1) THEN OLD.vc_name ELSE OLD.vc_prev_name END,
        vc_prev_fzr = CASE WHEN NEW.vc_action NOT IN ('edit', 'delete') THEN NULL
            WHEN OLD.state IN (0, 1) THEN OLD.fzr ELSE OLD.vc_prev_fzr END,
        vc_prev_llr = CASE WHEN NEW.vc_action NOT IN ('edit', 'delete') THEN NULL
            WHEN OLD.state IN (0, 1) THEN OLD.VC_LLR ELSE OLD.vc_prev_llr END,
        l_version = OLD.l_version + 1, vc_action = NULL, vc_actor = NULL
    WHERE l_ztbh = NEW.l_ztbh;
    INSERT INTO account_set_audit
        (l_ztbh, vc_user, d_time, vc_action, l_state_before, l_state_after, l_version)
    SELECT NEW.l_ztbh, lower(trim(NEW.vc_actor)), datetime('now', 'localtime'), NEW.vc_action,
           OLD.state, (SELECT state FROM account_sets WHERE l_ztbh = NEW.l_ztbh),
           OLD.l_version + 1;
END)",
        R"(CREATE TRIGGER tr_account_sets_delete BEFORE DELETE ON account_sets
WHEN OLD.vc_action IS NOT 'withdraw'
BEGIN
    SELECT RAISE(ABORT, '账套只能经复核流程的业务方法删除');
END)",
    };
    // The order inside tr_account_sets_apply matters: the DELETE comes before the UPDATE because
    // tr_account_sets_delete lets a row go just while its vc_action is 'withdraw', which the
    // UPDATE clears. For a row deleted this way the UPDATE matches nothing and the audit's state
    // subquery yields NULL, so withdrawing a new account set at version 1 is logged as state 2 to
    // NULL, version 2. The list is meant to run once per database: its CREATE statements have no
    // IF NOT EXISTS.
    return statements;
}
