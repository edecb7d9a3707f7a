/*
 * Connects a list frame to the account-set business methods: loading, viewing, adding, editing,
 * deleting, verifying, withdrawing, un-verifying, history and batch verification. A reload
 * replaces the shown rows and the key index together, and the single-record commands find their
 * row through that index. Writes to an existing record name the version the list showed, run on
 * the list's worker, and answer whether the frame should reload. Refresh and the writing commands
 * do nothing while a list job runs, because the worker may be using the index.
 */
#include "host/list/AccountSetList.h"

#include <QCoreApplication>
#include <QStringList>
#include <unordered_map>
#include <unordered_set>

#include "context/qvPubUtils.h"
#include "host/list/AccountSetDialog.h"
#include "host/list/AccountSetIndex.h"
#include "host/list/BackgroundRelease.h"
#include "host/list/BatchVerification.h"
#include "host/list/HistoryDialog.h"
#include "host/list/ListJob.h"
#include "host/service/ServiceCatalogue.h"
#include "hostapi/core/XmlEscape.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/ShownTitle.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"
#include "platform/widgets/Action.h"

namespace {

// Codes of the state column as the database stores them. They also index kStateCaptions below, so
// the two must stay in step; 0 there is an unverified record.
constexpr int kVerified = 1, kAdded = 2, kModified = 3, kDeleted = 4, kVoid = 5;

// A write business method's outcome: the rows it changed, or why it failed.
struct WriteResult {
    // The method ran and its reply could be read. This says nothing about a change: ok with a
    // count of 0 means that no record matched.
    bool ok = false;
    std::int64_t count = 0;
    // Null exactly when ok is false; a new account set's key is read from here.
    RecordsetPtr rows;
    std::string error;
};

// The leading space lets calls be chained straight after "<Param": the number overload gives
// Ztbh="12" preceded by a space, ready for the next attribute. Text is escaped here, so callers
// pass it raw.
std::string attribute(const char *name, const QString &value) {
    return std::string(" ") + name + "=\"" + escapeXmlAttribute(value.toStdString()) + "\"";
}

std::string attribute(const char *name, std::int64_t value) {
    return std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

// The account set a write acts on and the version the list showed of it.
std::string keyAndVersion(std::int64_t ztbh, std::int64_t version) {
    return attribute("Ztbh", ztbh) + attribute("Version", version);
}

// Sends one request and parses the reply into rows. Null means failure and then comes with a
// non-empty error, either the service's own or one made here; callers show that text without
// checking it further.
RecordsetPtr call(const std::string &method, const std::string &attributes, std::string &error) {
    Variant reply;
    // A negative result is the failure sign; zero or more goes on to the reply.
    if (BussinessMethod(method, "<Param" + attributes + "/>", reply, error) < 0) {
        if (error.empty())
            error = QCoreApplication::translate("AccountSetList", "业务方法 %1 执行失败")
                        .arg(QString::fromStdString(method))
                        .toStdString();
        return nullptr;
    }
    std::string reason;
    RecordsetPtr rows = XmlToRecordSet(reply.takeString(), &reason);
    if (!rows)
        error = QCoreApplication::translate("AccountSetList", "业务方法 %1 的应答无法读取：%2")
                    .arg(QString::fromStdString(method), QString::fromStdString(reason))
                    .toStdString();
    return rows;
}

// The write runs on the list's worker: the window stays live while the database waits on a lock.
WriteResult write(TBaseListFrame *frame, const std::string &method, const std::string &attributes) {
    WriteResult result;
    // The job writes into this function's local result, which is read directly after the call, so
    // RunListJob must not return before the job has ended.
    RunListJob(QCoreApplication::translate("AccountSetList", "正在保存，请稍候...").toStdString(),
               false, frame,
               [&](TListJob &) { result.rows = call(method, attributes, result.error); });
    if (!result.rows)
        return result;
    result.ok = true;
    const int count = result.rows->fieldIndex("l_count");
    // Two kinds of reply are understood. One row with l_count = 0 means nothing changed, although
    // a row came back; three rows without that column count as 3.
    if (count >= 0 && result.rows->RecordCount() > 0)
        result.count = result.rows->value(count).toInt();
    else
        result.count = result.rows->RecordCount();  // a statement that returns its rows
    return result;
}

// `caption` before translation (this file's context).
void warn(const QString &text, const char *caption) {
    qvMsgBox(text.toStdString(),
             QCoreApplication::translate("AccountSetList", caption).toStdString(), 48);
}

// Runs one account set's write method; warns when it failed or changed no row. The answer is
// whether the list reloads: when the record changed, or when the method ran but matched no row
// (the reload shows what another desktop made of it). A refusal by the service (the record moved
// since the list showed it, "请刷新后重试") leaves the list as it is.
bool writeOrWarn(TBaseListFrame *frame, const std::string &method, const std::string &attributes,
                 std::int64_t ztbh, const char *caption) {
    const WriteResult w = write(frame, method, attributes);
    if (w.ok && w.count > 0)
        return true;
    warn(w.ok ? QCoreApplication::translate("AccountSetList", "账套 %1：%2")
                    .arg(ztbh)
                    .arg(QCoreApplication::translate("ServiceCatalogue", kRecordChangedText))
              : QString::fromStdString(w.error),
         caption);
    return w.ok;
}

// Users compare as the database compares them.
QString canonicalUser(const QString &user) {
    // " Admin " and "admin" become the same user, so spaces or capitals cannot make one person
    // look like two in the check on own changes.
    return user.trimmed().toLower();
}

// Null and empty values both become an empty string, so callers need a single test for "nothing
// there".
QString text(const Variant &value) {
    return value.isNullOrEmpty() ? QString() : QString::fromStdString(value.toString());
}

}  // namespace

// Settles which user the list acts as. A role reported by the session wins and the dictionary
// merely supplies its caption; without a role the requested name is looked up in the dictionary,
// or its first user is taken. Throws when the session cannot be read, the dictionary has no user
// or the name does not fit.
ListUser ResolveListUser(const QString &requested) {
    QStringList values;
    QStringList captions;
    const int count = FillDictionary("用户列表", &values, &captions);
    // Values and captions are read by the same index, so the loops stop at the shorter list.
    const qsizetype n = std::min(values.size(), captions.size());
    std::string error;
    const RecordsetPtr session = call("Get_Session_User", "", error);
    if (!session)
        throw Exception(error);
    const QString role = session->RecordCount() > 0 ? text(session->value("vc_user")) : QString();
    if (!role.isEmpty()) {
        // The role serves as its own caption until a dictionary entry matches, so a role missing
        // from the dictionary can still work.
        ListUser user{role, role};
        for (qsizetype i = 0; i < n; ++i) {
            if (canonicalUser(values[i]) == role)
                user = {values[i], captions[i]};
        }
        // On a server the database knows who connected; another name would only mislead.
        if (!requested.isEmpty() && canonicalUser(requested) != role && requested != user.caption)
            throw Exception(
                QCoreApplication::translate("AccountSetList",
                                            "在数据库服务器上以登录角色 %1 操作，不能另指定用户 %2")
                    .arg(role, requested)
                    .toStdString());
        return user;
    }
    // Covers both an empty dictionary and a failed read, which reports -1. This matters only
    // without a session role; the branch above does not need the dictionary.
    if (count <= 0 || values.isEmpty())
        throw Exception(
            QCoreApplication::translate("AccountSetList", "数据库的“用户列表”中没有用户")
                .toStdString());
    // The caption falls back to the value when the captions list is empty.
    if (requested.isEmpty())
        return {values[0], n > 0 ? captions[0] : values[0]};
    for (qsizetype i = 0; i < n; ++i) {
        // The value is matched without regard to case or outer spaces, the caption exactly as
        // typed.
        if (canonicalUser(values[i]) == canonicalUser(requested) || captions[i] == requested)
            return {values[i], captions[i]};
    }
    // Gathered for the message, so that whoever gave a wrong name sees which ones would work.
    QStringList known;
    for (qsizetype i = 0; i < n; ++i)
        known << QCoreApplication::translate("AccountSetList", "%1（%2）")
                     .arg(values[i], captions[i]);
    throw Exception(
        QCoreApplication::translate("AccountSetList", "“用户列表”中没有用户 %1；可用的用户：%2")
            .arg(requested, known.join(QCoreApplication::translate("AccountSetList", "、")))
            .toStdString());
}

// Prepares the frame's columns and features, then binds its events to this object. No rows are
// loaded here; they arrive when the frame calls Refresh.
TAccountSetList::TAccountSetList(TBaseListFrame *frame, ListUser user)
    : m_frame(frame), m_user(std::move(user)) {
    m_data.setName("dsAccountSets");
    frame->setLookField("l_ztbh");
    applyShownColumns(frame, "AccountSetList",
                      {
                          {"l_ztbh", "title=账套号,align=right,width=60",
                           QT_TRANSLATE_NOOP("AccountSetList", "账套号")},
                          {"vc_name", "title=账套,align=left,width=220",
                           QT_TRANSLATE_NOOP("AccountSetList", "账套")},
                          {"vc_fzrmc", "title=负责人,align=left,width=90",
                           QT_TRANSLATE_NOOP("AccountSetList", "负责人")},
                      });
    frame->setbShowSerialNO(true);
    frame->setMultiSelect(true);
    frame->setVerifyEnabled(true);
    frame->setVerifyModes({vmUndo, vmUnVerify});
    // The managed state column is 30 pixels wide; its captions need about twice that.
    frame->ApplyColumnSpec(frame->FindColumn("state", false), "width=56");
    frame->setSortEnabled(true);
    frame->setColVisibility(true);
    frame->setFindEnabled(true);

    // The handlers point to this object, so it has to stay alive for as long as the frame can
    // raise these events.
    frame->setOnRefresh({this, &TAccountSetList::Refresh});
    frame->setOnAddNode({this, &TAccountSetList::AddNode});
    frame->setOnOpenNode({this, &TAccountSetList::OpenNode});
    frame->setOnEditNode({this, &TAccountSetList::EditNode});
    frame->setOnDelNode({this, &TAccountSetList::DelNode});
    frame->setOnVerifyNode({this, &TAccountSetList::VerifyNode});
    frame->setOnUndoNode({this, &TAccountSetList::UndoNode});
    frame->setOnUnVerifyNode({this, &TAccountSetList::UnVerifyNode});
    // The frame leaves these to its host; the handlers say why a record cannot move.
    for (TAction *action : {frame->acVerify(), frame->acUndo(), frame->acUnVerify()})
        action->setEnabled(true);
}

// The frame's data source may still point to m_data, which is destroyed with this object, so it is
// detached first. A data set that someone else put there is left alone. The frame must still exist
// at this point.
TAccountSetList::~TAccountSetList() {
    if (m_frame->dsData()->DataSet() == &m_data)
        m_frame->dsData()->setDataSet(nullptr);
}

// Loads rows and index on the worker into locals, then swaps both in once the job is over.
// `dataSet` is set on success alone; after a failed load the user gets a warning and the old rows
// and index stay in use.
void TAccountSetList::Refresh(TDataSet *&dataSet) {
    if (ListJobRunning())
        return;  // the list stays as it is; the running job reloads when it has changed it
    std::string error;
    RecordsetPtr rows;
    TAccountSetIndex index;
    RunListJob(
        QCoreApplication::translate("AccountSetList", "正在加载账套列表，请稍候...").toStdString(),
        false, m_frame, [&](TListJob &) {
            rows = call("Account_Set_List", "", error);
            if (!rows)
                return;
            try {
                // Built from the very rows being loaded, since its positions and versions are
                // valid for no other set.
                index = TAccountSetIndex::build(*rows, m_user.value);
            } catch (const std::exception &) {
                // A list without the workflow's columns still shows; its commands find nothing.
                index = {};
            }
        });
    if (!rows) {
        warn(QString::fromStdString(error), QT_TRANSLATE_NOOP("AccountSetList", "查询账套"));
        return;
    }
    // Holding the old rows here keeps setRecordset from freeing them on the spot; freeing a large
    // list would hold up the window, so that is left to the background.
    RecordsetPtr old = m_data.Recordset();
    m_data.setRecordset(std::move(rows));
    releaseInBackground(std::move(old));
    // Replaced together with the rows: an old index over new rows would point commands to wrong
    // positions.
    m_index = std::move(index);
    dataSet = &m_data;
}

// Turns a node's key into a copy of its row: the index gives the position, a clone is moved there,
// and the key found is compared with the one asked for. No value comes back for a non-numeric key,
// an unknown one or a row that is no longer in its place, and callers then stop.
std::optional<TAccountSetList::Record> TAccountSetList::recordOf(const Variant &nodeID) const {
    const RecordsetPtr &source = m_data.Recordset();
    if (!source || !nodeID.isNumeric())
        return std::nullopt;
    const TAccountSetIndex::Entry *entry = m_index.find(nodeID.toInt());
    if (!entry)
        return std::nullopt;
    // Positioned on a clone, so looking up a record does not move the cursor the list shows.
    const RecordsetPtr rows = source->Clone(LockType::ReadOnly);
    // Fewer rows than when the index was built; the position would lie past the end.
    if (entry->position > rows->RecordCount())
        return std::nullopt;
    rows->setAbsolutePosition(entry->position);
    if (rows->value("l_ztbh") != nodeID)
        return std::nullopt;  // the rows moved since the index was built: not the record
    Record r;
    r.ztbh = rows->value("l_ztbh").toInt();
    r.name = text(rows->value("vc_name"));
    r.fzr = text(rows->value("fzr"));
    r.fzrName = text(rows->value("vc_fzrmc"));
    const Variant state = rows->value("state");
    r.state = state.isNullOrEmpty() ? 0 : static_cast<int>(state.toInt());
    r.modifier = text(rows->value("VC_LLR"));
    r.verifier = text(rows->value("VC_FHR"));
    // The version the user has seen. Writes send it along so that the service can refuse when the
    // record has moved on since.
    r.version = rows->value("l_version").toInt();
    return r;
}

// Looks a user's caption up in the dictionary, read afresh on each call. A user who is not listed,
// or a dictionary that cannot be read, gives the value itself.
QString TAccountSetList::captionOf(const QString &userValue) const {
    QStringList values;
    QStringList captions;
    FillDictionary("用户列表", &values, &captions);
    const qsizetype i = values.indexOf(userValue);
    return i >= 0 && i < captions.size() ? captions[i] : userValue;
}

namespace {

// The choices for the person in charge as code and name. A failed call and an empty answer both
// give an empty list; the error is not passed on.
QList<QPair<QString, QString>> persons() {
    QList<QPair<QString, QString>> list;
    std::string error;
    const RecordsetPtr rows = call("Person_List", "", error);
    if (!rows || rows->RecordCount() <= 0)
        return list;
    for (rows->MoveFirst(); !rows->EOF_(); rows->MoveNext())
        list.append({text(rows->value("fzr")), text(rows->value("vc_name"))});
    return list;
}

// Shown only: the list and the database keep the codes.
const char *const kStateCaptions[] = {
    QT_TRANSLATE_NOOP("AccountSetState", "未复核"), QT_TRANSLATE_NOOP("AccountSetState", "复核"),
    QT_TRANSLATE_NOOP("AccountSetState", "新增"),   QT_TRANSLATE_NOOP("AccountSetState", "修改"),
    QT_TRANSLATE_NOOP("AccountSetState", "删除"),   QT_TRANSLATE_NOOP("AccountSetState", "作废")};

// Codes 0 to 5 index the table, so 4 gives "删除". Anything outside, such as 7, is shown as its
// number instead of reading past the table.
QString stateCaption(int state) {
    return state >= 0 && state <= 5
               ? QCoreApplication::translate("AccountSetState", kStateCaptions[state])
               : QString::number(state);
}

}  // namespace

// Asks for the new account set's data, writes it and hands its key back through nodeID. False,
// with nodeID untouched, when a job runs, the user cancels or the write fails.
bool TAccountSetList::AddNode(Variant &nodeID) {
    if (ListJobRunning())
        return false;
    // The number stays empty, as the key is not known until the database has created the record;
    // the dialog then leaves that row out.
    AccountSetForm form;
    form.title = QCoreApplication::translate("AccountSetList", "新建账套");
    form.persons = persons();
    // Preselects the first person so that the form agrees with what the dialog shows at first.
    if (!form.persons.isEmpty())
        form.personInCharge = form.persons.front().first;
    if (!RunAccountSetDialog(form))
        return false;
    const WriteResult r =
        write(m_frame, "Account_Set_New",
              attribute("Name", form.name) + attribute("Fzr", form.personInCharge) +
                  attribute("User", m_user.value));
    if (!r.ok || r.count <= 0) {
        warn(QString::fromStdString(r.error), QT_TRANSLATE_NOOP("AccountSetList", "新建账套"));
        return false;
    }
    // The write's reply carries the created row, which is where the new key comes from.
    nodeID = r.rows->value("l_ztbh");
    return true;
}

// Shows the loaded row in a read-only form. It starts no write and so has no check for a running
// job.
bool TAccountSetList::OpenNode(const Variant &nodeID) {
    const std::optional<Record> r = recordOf(nodeID);
    if (!r)
        return false;
    AccountSetForm form;
    form.title = QCoreApplication::translate("AccountSetList", "查看账套");
    form.number = QString::number(r->ztbh);
    form.name = r->name;
    form.personInCharge = r->fzr;
    // The single choice is the record's own person, so no list of persons has to be fetched; the
    // code stands in when the name is empty.
    form.persons = {{r->fzr, r->fzrName.isEmpty() ? r->fzr : r->fzrName}};
    form.details = {
        {QCoreApplication::translate("AccountSetList", "状态"), stateCaption(r->state)},
        {QCoreApplication::translate("AccountSetList", "修改人"), captionOf(r->modifier)},
        {QCoreApplication::translate("AccountSetList", "复核人"), captionOf(r->verifier)}};
    form.readOnly = true;
    RunAccountSetDialog(form);
    // Viewing changes nothing, so there is no reason to reload, whatever the dialog or a hook
    // answered.
    return false;
}

// Checks the state, lets the user change name and person, and writes if something differs. The
// record is copied before the dialog opens, so the comparison and the version sent both refer to
// what the user was shown.
bool TAccountSetList::EditNode(const Variant &nodeID) {
    if (ListJobRunning())
        return false;
    const std::optional<Record> r = recordOf(nodeID);
    if (!r)
        return false;
    // A deletion waiting for verification and a void record are both closed to editing; the other
    // states may be edited, a verified one included.
    if (r->state == kDeleted || r->state == kVoid) {
        warn(QCoreApplication::translate("AccountSetList", "账套 %1 已%2，不能编辑")
                 .arg(r->ztbh)
                 .arg(stateCaption(r->state)),
             QT_TRANSLATE_NOOP("AccountSetList", "编辑账套"));
        return false;
    }
    AccountSetForm form;
    form.title = QCoreApplication::translate("AccountSetList", "编辑账套");
    form.number = QString::number(r->ztbh);
    form.name = r->name;
    form.personInCharge = r->fzr;
    form.persons = persons();
    if (!RunAccountSetDialog(form))
        return false;
    // Saving what is there would make this user the maker of someone else's change.
    if (form.name == r->name && form.personInCharge == r->fzr) {
        warn(QCoreApplication::translate("AccountSetList", "账套 %1 的内容没有变化，未保存")
                 .arg(r->ztbh),
             QT_TRANSLATE_NOOP("AccountSetList", "编辑账套"));
        return false;
    }
    // The user goes along as the maker of the change, which later decides who may verify it.
    return writeOrWarn(m_frame, "Account_Set_Edit",
                       keyAndVersion(r->ztbh, r->version) + attribute("Name", form.name) +
                           attribute("Fzr", form.personInCharge) + attribute("User", m_user.value),
                       r->ztbh, QT_TRANSLATE_NOOP("AccountSetList", "编辑账套"));
}

// Requests deletion of the record at the version shown. A record already deleted or void is
// refused with a warning; the other states are passed to the service.
bool TAccountSetList::DelNode(const Variant &nodeID) {
    if (ListJobRunning())
        return false;
    const std::optional<Record> r = recordOf(nodeID);
    if (!r)
        return false;
    if (r->state == kDeleted || r->state == kVoid) {
        warn(QCoreApplication::translate("AccountSetList", "账套 %1 已%2")
                 .arg(r->ztbh)
                 .arg(stateCaption(r->state)),
             QT_TRANSLATE_NOOP("AccountSetList", "删除账套"));
        return false;
    }
    return writeOrWarn(m_frame, "Account_Set_Delete",
                       keyAndVersion(r->ztbh, r->version) + attribute("User", m_user.value),
                       r->ztbh, QT_TRANSLATE_NOOP("AccountSetList", "删除账套"));
}

// Keeps maker and checker apart: true means that the change was made by the current user, who has
// been warned, and the caller must stop. `what` and `caption` come untranslated and are looked up
// in their own contexts.
bool TAccountSetList::refuseOwnChange(const Record &r, const char *what,
                                      const char *caption) const {
    if (canonicalUser(r.modifier) != canonicalUser(m_user.value))
        return false;
    // The number is filled in first; the last call replaces %2 and %3 in one pass, so a percent
    // sign in the user's caption is not taken for a placeholder.
    warn(QCoreApplication::translate(
             "AccountSetList",
             "账套 %1 的修改是您（%2）做的，不能由您%3：修改与复核须由不同的人完成。")
             .arg(r.ztbh)
             .arg(m_user.caption, QCoreApplication::translate("AccountSetVerb", what)),
         caption);
    return true;
}

// Confirms a pending change made by someone else. States 0, 2, 3 and 4 go on; verified (1) and
// void (5) have nothing pending. The state is tested before the maker, so a verified record gets
// the message about its state even if this user changed it.
bool TAccountSetList::VerifyNode(const Variant &nodeID) {
    if (ListJobRunning())
        return false;
    const std::optional<Record> r = recordOf(nodeID);
    if (!r)
        return false;
    if (r->state == kVerified || r->state == kVoid) {
        warn(QCoreApplication::translate("AccountSetList", "账套 %1 没有待复核的修改（%2）")
                 .arg(r->ztbh)
                 .arg(stateCaption(r->state)),
             QT_TRANSLATE_NOOP("AccountSetList", "复核"));
        return false;
    }
    if (refuseOwnChange(*r, QT_TRANSLATE_NOOP("AccountSetVerb", "复核"),
                        QT_TRANSLATE_NOOP("AccountSetList", "复核")))
        return false;
    return writeOrWarn(m_frame, "Account_Set_Verify",
                       keyAndVersion(r->ztbh, r->version) + attribute("User", m_user.value),
                       r->ztbh, QT_TRANSLATE_NOOP("AccountSetList", "复核"));
}

// Withdraws a pending change. Only added, modified and deleted records qualify, so a record in
// state 0 is refused here although VerifyNode accepts it. The maker is not compared on this path;
// the user is sent with the request.
bool TAccountSetList::UndoNode(const Variant &nodeID) {
    if (ListJobRunning())
        return false;
    const std::optional<Record> r = recordOf(nodeID);
    if (!r)
        return false;
    if (r->state != kAdded && r->state != kModified && r->state != kDeleted) {
        warn(QCoreApplication::translate("AccountSetList", "账套 %1 没有可撤回的修改").arg(r->ztbh),
             QT_TRANSLATE_NOOP("AccountSetList", "撤回"));
        return false;
    }
    return writeOrWarn(m_frame, "Account_Set_Withdraw",
                       keyAndVersion(r->ztbh, r->version) + attribute("User", m_user.value),
                       r->ztbh, QT_TRANSLATE_NOOP("AccountSetList", "撤回"));
}

// Takes a verification back, for verified records alone. The rule on own changes applies here too:
// the last modifier may not reopen the record any more than verify it.
bool TAccountSetList::UnVerifyNode(const Variant &nodeID) {
    if (ListJobRunning())
        return false;
    const std::optional<Record> r = recordOf(nodeID);
    if (!r)
        return false;
    if (r->state != kVerified) {
        warn(QCoreApplication::translate("AccountSetList", "账套 %1 未复核，无需取消").arg(r->ztbh),
             QT_TRANSLATE_NOOP("AccountSetList", "取消复核"));
        return false;
    }
    if (refuseOwnChange(*r, QT_TRANSLATE_NOOP("AccountSetVerb", "取消复核"),
                        QT_TRANSLATE_NOOP("AccountSetList", "取消复核")))
        return false;
    return writeOrWarn(m_frame, "Account_Set_UnVerify",
                       keyAndVersion(r->ztbh, r->version) + attribute("User", m_user.value),
                       r->ztbh, QT_TRANSLATE_NOOP("AccountSetList", "取消复核"));
}

// Reads a record's log and turns codes into readable text. An empty list with an empty error means
// that nothing is logged; a non-numeric key or a failed call fills `error`, and that is how the
// caller tells the cases apart.
QList<HistoryEntry> TAccountSetList::History(const Variant &nodeID, std::string &error) const {
    QList<HistoryEntry> entries;
    if (!nodeID.isNumeric()) {
        error = QCoreApplication::translate("AccountSetList", "没有选中的账套").toStdString();
        return entries;
    }
    const RecordsetPtr rows = call("Account_Set_History", attribute("Ztbh", nodeID.toInt()), error);
    if (!rows || rows->RecordCount() <= 0)
        return entries;
    // Maps the service's action codes to captions marked for translation. They are translated at
    // each use, so this static table does not fix a language.
    static const std::unordered_map<std::string, const char *> kActions = {
        {"new", QT_TRANSLATE_NOOP("AccountSetAction", "新增")},
        {"edit", QT_TRANSLATE_NOOP("AccountSetAction", "修改")},
        {"delete", QT_TRANSLATE_NOOP("AccountSetAction", "删除")},
        {"verify", QT_TRANSLATE_NOOP("AccountSetAction", "复核")},
        {"unverify", QT_TRANSLATE_NOOP("AccountSetAction", "取消复核")},
        {"withdraw", QT_TRANSLATE_NOOP("AccountSetAction", "撤回")}};
    auto state = [](const Variant &v) {
        return v.isNullOrEmpty() ? QCoreApplication::translate("AccountSetList", "（已移除）")
                                 : stateCaption(static_cast<int>(v.toInt()));
    };
    for (rows->MoveFirst(); !rows->EOF_(); rows->MoveNext()) {
        HistoryEntry e;
        const Variant time = rows->value("d_time");
        // A null time, or one that formatOleDate cannot turn into text, leaves the column empty
        // and keeps the entry.
        const std::optional<std::string> when =
            time.isNullOrEmpty() ? std::nullopt : formatOleDate(time.toDate());
        e.time = when ? QString::fromStdString(*when) : QString();
        const QString user = text(rows->value("vc_user"));
        const QString name = text(rows->value("vc_username"));
        // Gives "name（user）" when a name is known and the bare user value otherwise.
        e.user = name.isEmpty()
                     ? user
                     : QCoreApplication::translate("AccountSetList", "%1（%2）").arg(name, user);
        const std::string action = text(rows->value("vc_action")).toStdString();
        const auto it = kActions.find(action);
        // An action missing from the table is shown by its code, so a new kind of entry still
        // appears.
        e.action = it == kActions.end()
                       ? QString::fromStdString(action)
                       : QCoreApplication::translate("AccountSetAction", it->second);
        e.stateBefore = state(rows->value("l_state_before"));
        e.stateAfter = state(rows->value("l_state_after"));
        e.version = static_cast<int>(rows->value("l_version").toInt());
        entries.append(e);
    }
    return entries;
}

// Shows the log of the first selected record, or of the current node when nothing is selected.
void TAccountSetList::ShowHistory() {
    if (ListJobRunning())
        return;
    const Variant target = m_frame->SelectedNodes() && m_frame->SelectedNodes()->Count() > 0
                               ? m_frame->SelectedNodes()->Get(0)
                               : m_frame->GetNodeID();
    std::string error;
    const QList<HistoryEntry> entries = History(target, error);
    // The error is tested, not the number of entries: a record without a log still opens the
    // dialog, with an empty list. The test also keeps a non-numeric target from reaching toInt
    // below.
    if (!error.empty()) {
        warn(QString::fromStdString(error), QT_TRANSLATE_NOOP("AccountSetList", "操作记录"));
        return;
    }
    ShowHistoryDialog(
        QCoreApplication::translate("AccountSetList", "操作记录 - 账套 %1").arg(target.toInt()),
        entries);
}

// Passes the frame's selection on. An empty selection brings up a hint, except during a list job,
// when the command stays silent like the others.
void TAccountSetList::BatchVerify() {
    const TVariantList *selected = m_frame->SelectedNodes();
    if (!selected || selected->Count() == 0) {
        if (!ListJobRunning())
            warn(QCoreApplication::translate("AccountSetList", "请先选择要复核的账套"),
                 QT_TRANSLATE_NOOP("AccountSetList", "批量复核"));
        return;
    }
    BatchVerify(*selected);
}

// Verifies many records in one job and reports the result. The keys are collected here, checked
// against the index on the worker, sent in batches, and the counts are put into one message.
// Locals captured by reference carry the results back, so they are read after RunListJob returns.
void TAccountSetList::BatchVerify(const TVariantList &keys) {
    if (ListJobRunning())
        return;
    // Only the keys are copied here; the worker looks them up (the index stays as it is while
    // a job runs: no reload starts meanwhile).
    std::vector<std::int64_t> wanted;
    wanted.reserve(static_cast<std::size_t>(keys.Count()));
    for (int i = 0; i < keys.Count(); ++i) {
        // Keys that are not numbers are dropped and do not appear in the counts of the report.
        if (const Variant &id = keys.Get(i); id.isNumeric())
            wanted.push_back(id.toInt());
    }
    BatchVerifyOutcome w;
    std::unordered_set<std::int64_t> unknown;  // the list does not show them: refused
    RunListJob(
        QCoreApplication::translate("AccountSetList", "正在批量复核，请稍候...").toStdString(),
        true, m_frame, [&](TListJob &job) {
            std::vector<BatchVerifyItem> items;
            items.reserve(wanted.size());
            // Each key once: known ones marked by their slot in the index (no hash set of a
            // million).
            std::vector<bool> seen(m_index.size());
            // Sorts the keys into work and refusals. If 7, 7 and 9 are selected and the list holds
            // only 7, there is one item for 7, and 9 goes to `unknown`; the second 7 is skipped.
            for (const std::int64_t key : wanted) {
                const TAccountSetIndex::Entry *known = m_index.find(key);
                if (!known) {
                    unknown.insert(key);
                } else if (!seen[m_index.slot(known)]) {
                    seen[m_index.slot(known)] = true;
                    // Version and ownership come from the index, so no row has to be visited for
                    // them.
                    items.push_back({key, known->version, known->mine});
                }
            }
            // Counts distinct known keys, so the progress can reach its end even when the
            // selection had duplicates or unknown keys.
            const auto total = static_cast<std::int64_t>(items.size());
            job.setProgress(0, total);
            // The two callbacks are the link to the job: one lets the batches see a cancellation,
            // the other reports how many items are done.
            w = verifyInBatches(
                items, m_user.value, kBatchVerifySize, [&job] { return job.cancelled(); },
                [&job, total](std::int64_t done) { job.setProgress(done, total); });
        });
    // The user sees one number: 3 refused by the batches and 2 unknown to the list are reported as
    // 5.
    const std::int64_t refused = w.refused + static_cast<std::int64_t>(unknown.size());
    QString report = QCoreApplication::translate("AccountSetList", "已复核 %1 个账套，拒绝 %2 个")
                         .arg(w.verified)
                         .arg(refused);
    if (refused > 0)
        report += QCoreApplication::translate("AccountSetList",
                                              "（其中本人修改的 %1 个；其余没有待复核的修改）")
                      .arg(w.ownRefused);
    if (w.notDone > 0)
        report +=
            (w.cancelled ? QCoreApplication::translate("AccountSetList", "；已取消，未执行 %1 个")
                         : QCoreApplication::translate("AccountSetList", "；出错，未执行 %1 个"))
                .arg(w.notDone);
    if (!w.error.empty())
        report += QStringLiteral("\n") + QString::fromStdString(w.error);
    // Shown before the reload below, so the user reads the result while the list still has its old
    // rows.
    qvMsgBox(report.toStdString(),
             QCoreApplication::translate("AccountSetList", "批量复核").toStdString(),
             w.error.empty() ? 64 : 48);
    // A verified record changes the list, and a refusal counted by the batches may mean that the
    // list is out of date. Unknown keys on their own do not cause a reload, which is why w.refused
    // is tested here and not the sum.
    if (w.verified > 0 || w.refused > 0)
        m_frame->RefreshData();
}
