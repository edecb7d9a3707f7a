/*
 * Splits the items into consecutive batches, sends each as a JSON key list inside an XML parameter
 * to the business method, and turns the row count it answers into totals. Batches run one after
 * another on the calling thread, and the first failure or a stop request ends the loop. Batches
 * already counted stay counted, and the remainder is reported as not done.
 */
#include "host/list/BatchVerification.h"

#include <QCoreApplication>
#include <algorithm>

#include "hostapi/core/XmlEscape.h"
#include "hostapi/keloLib.h"

namespace {

// [{"k":12,"v":3},...]
std::string keysOf(const BatchVerifyItem *first, const BatchVerifyItem *last) {
    std::string keys;
    // An estimate per item: 12 characters of punctuation and names, comma included, leave 12 for
    // the two numbers; longer ones merely make the string grow.
    keys.reserve(static_cast<std::size_t>(last - first) * 24 + 2);
    keys += '[';
    for (const BatchVerifyItem *i = first; i != last; ++i) {
        if (i != first)
            keys += ',';
        keys += "{\"k\":" + std::to_string(i->key) + ",\"v\":" + std::to_string(i->version) + '}';
    }
    keys += ']';
    return keys;
}

// The rows the batch verified, or -1 with `error` set.
std::int64_t verifyBatch(const std::string &keys, const QString &user, std::string &error) {
    // The JSON is full of double quotes, which would end the attribute early if they were not
    // escaped.
    const std::string param = "<Param Keys=\"" + escapeXmlAttribute(keys) + "\" User=\"" +
                              escapeXmlAttribute(user.toStdString()) + "\"/>";
    Variant reply;
    if (BussinessMethod("Account_Set_Verify_Batch", param, reply, error) < 0) {
        if (error.empty())
            error = QCoreApplication::translate("AccountSetList", "业务方法 %1 执行失败")
                        .arg(QStringLiteral("Account_Set_Verify_Batch"))
                        .toStdString();
        return -1;
    }
    std::string reason;
    const RecordsetPtr rows = XmlToRecordSet(reply.takeString(), &reason);
    // An unreadable reply and a missing column both give -1, so one test covers them.
    const int count = rows ? rows->fieldIndex("l_count") : -1;
    if (count < 0 || rows->RecordCount() <= 0) {
        error = QCoreApplication::translate("AccountSetList", "业务方法 %1 的应答无法读取：%2")
                    .arg(QStringLiteral("Account_Set_Verify_Batch"), QString::fromStdString(reason))
                    .toStdString();
        return -1;
    }
    return rows->value(count).toInt();
}

}  // namespace

BatchVerifyOutcome verifyInBatches(const std::vector<BatchVerifyItem> &items, const QString &user,
                                   std::size_t batchSize, const std::function<bool()> &stop,
                                   const std::function<void(std::int64_t done)> &progress) {
    BatchVerifyOutcome outcome;
    // A size of 0 would leave `end` equal to `done` and the loop would never advance.
    batchSize = std::max<std::size_t>(batchSize, 1);
    std::size_t done = 0;
    while (done < items.size()) {
        if (stop && stop()) {
            outcome.cancelled = true;
            break;
        }
        // With 25,000 items and batches of 10,000 the ends are 10,000, 20,000 and 25,000.
        const std::size_t end = std::min(items.size(), done + batchSize);
        const std::int64_t verified =
            verifyBatch(keysOf(items.data() + done, items.data() + end), user, outcome.error);
        if (verified < 0)
            break;  // that batch was rolled back: it and the rest are not done
        const auto sent = static_cast<std::int64_t>(end - done);
        outcome.verified += verified;
        // The reply holds only the verified count, so refusals are the difference: 10,000 sent and
        // 9,990 verified adds 10.
        outcome.refused += sent - verified;
        // Taken from the callers' flags, not from the reply, and only once the batch has
        // succeeded.
        outcome.ownRefused += std::count_if(items.begin() + static_cast<std::ptrdiff_t>(done),
                                            items.begin() + static_cast<std::ptrdiff_t>(end),
                                            [](const BatchVerifyItem &i) { return i.own; });
        done = end;
        if (progress)
            progress(static_cast<std::int64_t>(done));
    }
    outcome.notDone = static_cast<std::int64_t>(items.size() - done);
    return outcome;
}
