/*
 * Compares what the tables held before a run with what they hold after it and with the successes
 * the desktops were told of. The constructor takes the snapshot, so it must run before the first
 * write, and the checks belong after the last one. Each check reads its table again and sorts
 * every record of the snapshot into outcomes. The object keeps no results, so the checks can run
 * in either order.
 */
#include "host/tools/qvload/WriteAudit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "host/service/ServiceDatabase.h"
#include "host/service/SqlErrorText.h"
#include "host/tools/qvload/Desktop.h"
#include "platform/data/Exceptions.h"

WriteAudit::WriteAudit(DatabaseSettings settings, std::int32_t businessDay)
    : m_settings(std::move(settings)), m_day(businessDay) {
    for (const auto &[key, rows] : read()) {
        const auto open = static_cast<std::size_t>(std::count(rows.begin(), rows.end(), true));
        // A key that already has a resolved row is left out, since a later count could not tell
        // old resolutions from new ones.
        if (open == rows.size())
            m_open.emplace(key, open);
    }
    m_verified = readVerified();
}

std::map<int, int> WriteAudit::readVerified() const {
    ServiceDatabase database(m_settings, false);
    // One transaction, which the driver's named statement lives and dies in: a transaction
    // pooler hands each statement outside one to any server connection.
    database.begin();
    QSqlQuery q(database.db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT l_ztbh, state FROM account_sets WHERE l_ztbh BETWEEN 1 "
                                  "AND ? AND state IN (0, 1)")))
        throw Exception("核对失败：" + describeSqlError(q.lastError(), m_settings.driver));
    q.addBindValue(kHotAccountSets);
    if (!q.exec())
        throw Exception("核对失败：" + describeSqlError(q.lastError(), m_settings.driver));
    std::map<int, int> states;
    while (q.next())
        states[q.value(0).toInt()] = q.value(1).toInt();
    // Frees the statement while its transaction, and so its server connection, is still held.
    q.clear();
    database.commit();
    return states;
}

AuditOutcome WriteAudit::checkVerifications(const std::vector<std::pair<int, int>> &changes) const {
    // Only the net change matters, not the order in which desktops reported: from 0, the changes
    // +1, -1, +1 sum to 1 and must leave the state at 1.
    std::map<int, int> sum;
    for (const auto &[ztbh, delta] : changes)
        sum[ztbh] += delta;
    const std::map<int, int> now = readVerified();
    AuditOutcome outcome;
    for (const auto &[ztbh, before] : m_verified) {
        const auto s = sum.find(ztbh);
        const int expected = before + (s == sum.end() ? 0 : s->second);
        const auto n = now.find(ztbh);
        // Two desktops both told that they verified a set at 0 give 2, which alternating changes
        // cannot reach.
        if (expected < 0 || expected > 1)
            ++outcome.doubled;
        else if (n == now.end() || n->second != expected)
            (s == sum.end() ? outcome.unreported : outcome.lost)++;
        else
            ++outcome.confirmed;
    }
    return outcome;
}

std::map<std::string, std::vector<bool>> WriteAudit::read() const {
    ServiceDatabase database(m_settings, false);
    database.begin();  // as above
    QSqlQuery q(database.db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT l_ztbh, l_errCode, vc_error, l_resolved FROM "
                                  "account_exceptions WHERE l_ywrq = ?")))
        throw Exception("核对失败：" + describeSqlError(q.lastError(), m_settings.driver));
    q.addBindValue(m_day);
    if (!q.exec())
        throw Exception("核对失败：" + describeSqlError(q.lastError(), m_settings.driver));
    // Several rows can share a key, so each key collects one flag per row.
    std::map<std::string, std::vector<bool>> rows;
    while (q.next())
        rows[exceptionKey(q.value(0).toLongLong(), q.value(1).toLongLong(),
                          q.value(2).toString().toStdString())]
            .push_back(q.value(3).toInt() == 0);
    q.clear();
    database.commit();
    return rows;
}

AuditOutcome WriteAudit::checkClears(const std::vector<std::string> &cleared) const {
    std::map<std::string, int> told;
    for (const std::string &key : cleared)
        ++told[key];
    const auto now = read();
    AuditOutcome outcome;
    for (const auto &[key, openRows] : m_open) {
        const auto it = now.find(key);
        // If the key's rows are gone, they count as still open, so their disappearance does not
        // confirm a clear.
        const std::size_t stillOpen =
            it == now.end()
                ? openRows
                : static_cast<std::size_t>(std::count(it->second.begin(), it->second.end(), true));
        const auto t = told.find(key);
        const int times = t == told.end() ? 0 : t->second;
        // Independent of the next test: a key told twice with a row still open counts as both
        // doubled and lost. With two rows open before, one report and none open now is confirmed;
        // no report and one open is unreported.
        if (times > 1)
            ++outcome.doubled;
        if (times >= 1 && stillOpen > 0)
            ++outcome.lost;
        else if (times == 1)
            ++outcome.confirmed;
        if (times == 0 && stillOpen < openRows)
            ++outcome.unreported;
    }
    // A clear of something that was not open at the start was never possible.
    for (const auto &[key, times] : told) {
        // Every report of such a key counts, not just the key once.
        if (!m_open.count(key))
            outcome.doubled += times;
    }
    return outcome;
}
