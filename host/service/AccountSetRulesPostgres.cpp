#include "host/service/AccountSetRules.h"

// A BEFORE trigger writes the outcome of the declared action into the row itself, the action in
// vc_last_action among it (the declaration itself is cleared); a statement trigger then writes
// the audit rows of all the statement's changes at once from its transition tables. The
// functions run with the owner's rights (SECURITY DEFINER, search path fixed at creation): the
// desktops may neither write the audit table nor delete account sets themselves. session_user
// stays the login role inside them.

const std::vector<std::string> &postgresAuditPerStatement() {
    static const std::vector<std::string> statements = {
        // Written by the rules only: the desktops' grants do not name it.
        "ALTER TABLE account_sets ADD COLUMN IF NOT EXISTS vc_last_action VARCHAR(16)",
        R"sql(CREATE OR REPLACE FUNCTION qv_account_set_new() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    who text := lower(btrim(session_user::text));
BEGIN
    IF NEW.vc_action IS DISTINCT FROM 'new' THEN
        RAISE EXCEPTION '账套只能经复核流程的业务方法新增';
    END IF;
    NEW.state := 2; NEW.vc_llr := who; NEW.vc_fhr := NULL; NEW.l_prev_state := NULL;
    NEW.vc_prev_name := NULL; NEW.vc_prev_fzr := NULL; NEW.vc_prev_llr := NULL;
    NEW.l_version := 1; NEW.vc_action := NULL; NEW.vc_actor := NULL;
    NEW.vc_last_action := 'new';
    INSERT INTO account_set_audit
        (l_ztbh, vc_user, vc_action, l_state_before, l_state_after, l_version)
    VALUES (NEW.l_ztbh, who, 'new', NULL, 2, 1);
    RETURN NEW;
END $$)sql",
        R"sql(CREATE OR REPLACE FUNCTION qv_account_set_change() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    who text := lower(btrim(session_user::text));
    act text := NEW.vc_action;
    r account_sets := OLD;
BEGIN
    IF act IS NULL OR act NOT IN ('edit', 'delete', 'verify', 'unverify', 'withdraw')
       OR OLD.vc_action IS NOT NULL OR NEW.l_ztbh <> OLD.l_ztbh THEN
        RAISE EXCEPTION '账套只能经复核流程的业务方法修改';
    END IF;
    IF NOT (CASE act
            WHEN 'edit' THEN OLD.state IN (0, 1, 2, 3)
            WHEN 'delete' THEN OLD.state IN (0, 1, 2, 3)
            WHEN 'verify' THEN OLD.state IN (0, 2, 3, 4)
            WHEN 'unverify' THEN OLD.state = 1
            ELSE OLD.state IN (2, 3, 4)
                 AND (OLD.l_prev_state IS NOT NULL OR OLD.state IN (2, 4)) END) THEN
        RAISE EXCEPTION '账套的状态不允许此操作';
    END IF;
    IF act = 'edit' AND NEW.vc_name IS NOT DISTINCT FROM OLD.vc_name
       AND NEW.fzr IS NOT DISTINCT FROM OLD.fzr THEN
        RAISE EXCEPTION '保存的内容没有变化';
    END IF;
    IF act IN ('verify', 'unverify') AND who = COALESCE(lower(btrim(OLD.vc_llr)), '') THEN
        RAISE EXCEPTION '修改人不能复核或取消复核自己的修改';
    END IF;
    IF act IN ('edit', 'delete') THEN
        IF OLD.state IN (0, 1) THEN
            r.l_prev_state := OLD.state; r.vc_prev_name := OLD.vc_name;
            r.vc_prev_fzr := OLD.fzr; r.vc_prev_llr := OLD.vc_llr;
        END IF;
        r.vc_llr := who;
        IF act = 'edit' THEN
            r.vc_name := NEW.vc_name; r.fzr := NEW.fzr;
            r.state := CASE OLD.state WHEN 2 THEN 2 ELSE 3 END;
        ELSE
            r.state := 4;
        END IF;
    ELSIF act = 'verify' THEN
        r.state := CASE OLD.state WHEN 4 THEN 5 ELSE 1 END; r.vc_fhr := who;
    ELSIF act = 'unverify' THEN
        r.state := 0;
    ELSIF OLD.l_prev_state IS NOT NULL THEN
        r.state := OLD.l_prev_state; r.vc_name := OLD.vc_prev_name;
        r.fzr := OLD.vc_prev_fzr; r.vc_llr := OLD.vc_prev_llr;
    END IF;
    IF act IN ('verify', 'withdraw') THEN
        r.l_prev_state := NULL; r.vc_prev_name := NULL;
        r.vc_prev_fzr := NULL; r.vc_prev_llr := NULL;
    END IF;
    r.l_version := OLD.l_version + 1;
    -- A withdrawn account set that was never verified goes once the row is written.
    r.vc_action := CASE WHEN act = 'withdraw' AND OLD.l_prev_state IS NULL THEN 'withdraw' END;
    r.vc_last_action := act;
    RETURN r;
END $$)sql",
        // One row per change, in account-set order; the user is the session's, the time the
        // transaction's, as a row trigger would have written them.
        R"sql(CREATE OR REPLACE FUNCTION qv_account_set_audit_changes() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT SET jit = off AS $$
BEGIN
    INSERT INTO account_set_audit
        (l_ztbh, vc_user, vc_action, l_state_before, l_state_after, l_version)
    SELECT n.l_ztbh, lower(btrim(session_user::text)), n.vc_last_action, o.state,
           CASE WHEN n.vc_action IS NULL THEN n.state END, n.l_version
    FROM qv_new n JOIN qv_old o ON o.l_ztbh = n.l_ztbh
    ORDER BY n.l_ztbh;
    RETURN NULL;
END $$)sql",
        "CREATE TRIGGER tr_account_sets_audit AFTER UPDATE ON account_sets"
        " REFERENCING OLD TABLE AS qv_old NEW TABLE AS qv_new"
        " FOR EACH STATEMENT EXECUTE FUNCTION qv_account_set_audit_changes()",
    };
    return statements;
}

namespace {

// The audit table, which no statement may change.
constexpr const char *kAuditTable[] = {
    "CREATE TABLE account_set_audit ("
    " l_id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " l_ztbh INTEGER NOT NULL,"
    " vc_user VARCHAR(64) NOT NULL,"
    " d_time TIMESTAMP(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),"
    " vc_action VARCHAR(16) NOT NULL,"
    " l_state_before INTEGER,"
    " l_state_after INTEGER,"
    " l_version INTEGER NOT NULL)",
    "CREATE INDEX ix_account_set_audit_ztbh ON account_set_audit (l_ztbh, l_id)",
    R"sql(CREATE FUNCTION qv_refuse_audit_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION '操作记录不能修改或删除';
END $$)sql",
    R"sql(CREATE TRIGGER tr_account_set_audit_fixed BEFORE UPDATE OR DELETE ON account_set_audit
    FOR EACH ROW EXECUTE FUNCTION qv_refuse_audit_change())sql",
    R"sql(CREATE TRIGGER tr_account_set_audit_truncate BEFORE TRUNCATE ON account_set_audit
    FOR EACH STATEMENT EXECUTE FUNCTION qv_refuse_audit_change())sql",
};

// Withdrawal and deletion, the row triggers, the desktops' grants.
constexpr const char *kRowRules[] = {
    R"sql(CREATE FUNCTION qv_account_set_gone() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    DELETE FROM account_sets WHERE l_ztbh = NEW.l_ztbh;
    RETURN NULL;
END $$)sql",
    R"sql(CREATE FUNCTION qv_account_set_delete() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF OLD.vc_action IS DISTINCT FROM 'withdraw' THEN
        RAISE EXCEPTION '账套只能经复核流程的业务方法删除';
    END IF;
    RETURN OLD;
END $$)sql",
    "CREATE TRIGGER tr_account_sets_new BEFORE INSERT ON account_sets"
    " FOR EACH ROW EXECUTE FUNCTION qv_account_set_new()",
    "CREATE TRIGGER tr_account_sets_change BEFORE UPDATE ON account_sets"
    " FOR EACH ROW EXECUTE FUNCTION qv_account_set_change()",
    "CREATE TRIGGER tr_account_sets_gone AFTER UPDATE ON account_sets"
    " FOR EACH ROW WHEN (NEW.vc_action = 'withdraw') EXECUTE FUNCTION qv_account_set_gone()",
    "CREATE TRIGGER tr_account_sets_delete BEFORE DELETE ON account_sets"
    " FOR EACH ROW EXECUTE FUNCTION qv_account_set_delete()",
    // What the catalogue needs: reading everything, the declared action and the new values of
    // an account set, the clearing of an exception. No DDL, no other column.
    "GRANT SELECT ON persons_in_charge, account_sets, account_stages, account_exceptions,"
    " sys_params, dictionaries, account_set_audit TO qv_desktop",
    "GRANT INSERT (l_ztbh, vc_name, fzr, vc_action, vc_actor),"
    " UPDATE (vc_name, fzr, vc_action, vc_actor) ON account_sets TO qv_desktop",
    "GRANT UPDATE (l_resolved) ON account_exceptions TO qv_desktop",
};

}  // namespace

const std::vector<std::string> &postgresAccountSetRules() {
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> all(std::begin(kAuditTable), std::end(kAuditTable));
        const std::vector<std::string> &perStatement = postgresAuditPerStatement();
        all.insert(all.end(), perStatement.begin(), perStatement.end());
        all.insert(all.end(), std::begin(kRowRules), std::end(kRowRules));
        return all;
    }();
    return statements;
}
