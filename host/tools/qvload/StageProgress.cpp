#include "host/tools/qvload/StageProgress.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>
#include <random>
#include <thread>

#include "host/service/ServiceDatabase.h"

double realisticStageRate(int accountSets) {
    return accountSets * 8.0 / (10.0 * 3600.0);
}

StageProgressResult runStageProgress(const DatabaseSettings &settings, std::int32_t day,
                                     int accountSets, double perSecond,
                                     std::chrono::steady_clock::time_point end) {
    using Clock = std::chrono::steady_clock;
    StageProgressResult result;
    if (perSecond <= 0 || accountSets <= 0)
        return result;
    std::mt19937_64 rng(day);
    try {
        // Opened when the first change is due: a short run at a low rate takes no connection.
        std::optional<ServiceDatabase> database;
        const Clock::time_point start = Clock::now();
        const auto tick = std::chrono::milliseconds(100);
        std::int64_t scheduled = 0;
        bool reopen = false;
        for (Clock::time_point next = start + tick; next < end; next += tick) {
            std::this_thread::sleep_until(next);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const auto due = static_cast<std::int64_t>(seconds * perSecond);
            if (due <= scheduled)
                continue;
            if (reopen)
                database.reset();
            reopen = false;
            if (!database) {
                try {
                    database.emplace(settings, false);
                } catch (const std::exception &e) {
                    // No server takes writes now (a failover): the next tick tries again.
                    if (result.failures++ == 0)
                        result.firstError = e.what();
                    scheduled = due;
                    continue;
                }
            }
            QSqlDatabase &db = database->db();
            QSqlQuery q(db);
            bool ok = db.transaction() &&
                      q.prepare(QStringLiteral(
                          "INSERT INTO account_stages (l_ywrq, l_ztbh, l_type) VALUES (?, ?, 2)"
                          " ON CONFLICT (l_ywrq, l_ztbh) DO UPDATE SET l_type = CASE WHEN"
                          " account_stages.l_type BETWEEN 1 AND 6 THEN account_stages.l_type + 1"
                          " ELSE 1 END"));
            const std::int64_t count = due - scheduled;
            scheduled = due;  // a failed tick is not retried: the rate stays what it was
            for (std::int64_t i = 0; ok && i < count; ++i) {
                q.addBindValue(day);
                q.addBindValue(1 + static_cast<int>(rng() % static_cast<unsigned>(accountSets)));
                ok = q.exec();
            }
            // The prepared statement is freed inside the transaction: behind a transaction
            // pooler the server connection is another one after the commit.
            const QSqlError failure = q.lastError();
            q = QSqlQuery();
            ok = ok && db.commit();
            if (ok) {
                result.changes += count;
            } else {
                if (result.failures++ == 0)
                    result.firstError =
                        (failure.type() != QSqlError::NoError ? failure : db.lastError())
                            .text()
                            .toStdString();
                db.rollback();
                reopen = true;  // the connection may be gone with its server
            }
        }
    } catch (const std::exception &e) {
        ++result.failures;
        result.firstError = e.what();
    }
    return result;
}
