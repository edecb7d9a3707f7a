#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "host/list/AccountSetIndex.h"
#include "host/list/HistoryDialog.h"

#include "platform/data/ADODataSet.h"
#include "platform/data/Variant.h"

class TBaseListFrame;
class TVariantList;

// Who works in qvlist: an entry of the host's dictionary "用户列表".
struct ListUser {
    QString value;    // the code stored as VC_LLR / VC_FHR; on PostgreSQL the login role
    QString caption;  // the name the columns show
};

// On PostgreSQL the session's login role, named from the dictionary when it is there
// (`requested` must be empty or that role). On SQLite, where the name is self-declared: the
// entry whose code or name is `requested`, the first entry when it is empty. Raises Exception
// naming the known users when there is no such entry or the dictionary is empty.
ListUser ResolveListUser(const QString &requested);

// The host's side of a list frame over the account sets: it loads them through the business
// service and moves them through the verification workflow in its command handlers, each a
// write business method that names the version the list showed. A record changed by one user
// is verified by another: verifying one's own change, or cancelling its verification, is
// refused here and again by the database, which keeps the rules whoever sends the SQL. Writes
// and reloads run on a worker (host/list/ListJob.h) while the window stays live; a command that
// comes in meanwhile does nothing.
class TAccountSetList {
public:
    // Configures `frame` (not owned; it outlives this object's use) and binds the handlers.
    TAccountSetList(TBaseListFrame *frame, ListUser user);
    ~TAccountSetList();
    TAccountSetList(const TAccountSetList &) = delete;
    TAccountSetList &operator=(const TAccountSetList &) = delete;

    const ListUser &user() const { return m_user; }
    TADODataSet &data() { return m_data; }

    // Verifies every selected account set on the worker, in batches of one transaction each
    // (the wait form shows the progress and offers a cancel, honoured between batches), reports
    // how many were verified, refused and, after a cancel or failure, not done, and reloads.
    void BatchVerify();
    // The same for `keys` (NodeIDs, as the selection holds them).
    void BatchVerify(const TVariantList &keys);
    // The database's record of the account set's changes, oldest first; `error` set when it
    // cannot be read. ShowHistory shows it for the first selected or the current record.
    QList<HistoryEntry> History(const Variant &nodeID, std::string &error) const;
    void ShowHistory();

    // The handlers, as the frame calls them.
    void Refresh(TDataSet *&dataSet);
    bool AddNode(Variant &nodeID);
    bool OpenNode(const Variant &nodeID);
    bool EditNode(const Variant &nodeID);
    bool DelNode(const Variant &nodeID);
    bool VerifyNode(const Variant &nodeID);
    bool UndoNode(const Variant &nodeID);
    bool UnVerifyNode(const Variant &nodeID);

private:
    struct Record {
        std::int64_t ztbh = 0;
        QString name;
        QString fzr;
        QString fzrName;
        int state = 0;
        QString modifier;
        QString verifier;
        std::int64_t version = 0;  // as the list showed it: what a write names
    };
    std::optional<Record> recordOf(const Variant &nodeID) const;
    // Warns and answers true when the pending change of `r` is this user's own.
    bool refuseOwnChange(const Record &r, const char *what, const char *caption) const;
    QString captionOf(const QString &userValue) const;

    TBaseListFrame *m_frame;  // Not owned.
    ListUser m_user;
    TADODataSet m_data;
    TAccountSetIndex m_index;  // of m_data's rows, built with them on the worker
};
