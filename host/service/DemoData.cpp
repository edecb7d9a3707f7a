/*
 * Fills a database with made-up account sets, persons, stages and exceptions that can be
 * reproduced from a seed. createDemoDatabase builds the schema, the base rows and one business
 * date in a single transaction; addDemoBusinessDate writes a further date for the account sets
 * already there. Both go through fillBusinessDate, which has drawBusinessDate make the random
 * choices and hand them to row writers. The number and order of the draws are part of the result:
 * demoAccountSetNames, and the second pass over a date, get matching data only by repeating them
 * exactly.
 */
#include "host/service/DemoData.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "context/HostEntryPoints.h"
#include "host/service/AccountSetRules.h"
#include "host/service/ChangeTracking.h"
#include "host/service/DatabaseConnection.h"
#include "host/service/DemoRows.h"
#include "host/service/LocalFileName.h"
#include "host/service/SchemaVersion.h"
#include "host/service/ServiceDatabase.h"
#include "host/service/ServiceSchema.h"
#include "host/service/SqlErrorText.h"
#include "platform/data/Exceptions.h"

namespace {

// splitmix64: fixed output on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        // The state moves on by a fixed odd constant and the shifts and multiplications then mix a
        // copy of it. The arithmetic is unsigned, so overflow wraps by definition.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be above 0, since it is the divisor.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t m_state;
};

constexpr std::array kSurnames = {"张", "王", "李", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
// The 10 surnames and 16 given names make the 160 pairs personName counts on; changing either list
// changes that limit.
constexpr std::array kGivenNames = {"伟", "芳", "娜", "洋", "静", "帆", "磊", "敏",
                                    "杰", "婷", "强", "丽", "军", "艳", "涛", "欣"};
constexpr std::array kPrefixes = {"长江", "黄河", "泰山", "昆仑",   "东海", "天山",
                                  "珠江", "秦岭", "云岭", "松花江", "太湖", "洞庭"};
constexpr std::array kThemes = {"成长",     "价值精选", "稳健收益",    "量化优选",
                                "消费升级", "科技创新", "红利优选",    "债券增强",
                                "医疗健康", "新能源",   "中证500指数", "沪深300指数"};
constexpr std::array kKinds = {"混合型证券投资基金", "债券型证券投资基金", "股票型证券投资基金",
                               "货币市场基金"};

struct SourceTexts {
    const char *code;
    // drawBusinessDate picks with below(3), so the array size and that number belong together.
    std::array<const char *, 3> errors;
};
constexpr std::array<SourceTexts, 5> kSources = {{
    {"GZ", {"估值表数据与总账不符", "估值表未生成", "估值价格缺失"}},
    {"PLZZ", {"批量做账凭证借贷不平", "批量做账缺少科目映射", "凭证模板未配置"}},
    {"RZQS", {"日终清算资金余额不足", "清算文件缺失", "交收数据不完整"}},
    {"GGSJ", {"公共数据行情未更新", "证券信息缺失", "汇率数据未到"}},
    {"DZDZ", {"电子对账结果不一致", "托管行对账文件未到", "余额核对差异超限"}},
}};
// Codes the clearing library does not take, on both sides of its range.
constexpr std::array kOtherCodes = {-90000, -90021, -10001, -20010, -30002, -80001};

// The stage of an account set: -1 (exception) and 1..7, weighted towards the ends.
int pickStage(Random &rng) {
    static constexpr std::array<int, 8> kStages = {-1, 1, 2, 3, 4, 5, 6, 7};
    static constexpr std::array<int, 8> kWeights = {8, 12, 9, 9, 9, 10, 11, 32};
    // The weights add up to 100, the range of the roll. A roll of 25 loses 8, then 12, and the
    // remaining 5 is below 9, so the stage is 2.
    int roll = rng.below(100);
    for (std::size_t i = 0; i < kStages.size(); ++i) {
        if (roll < kWeights[i])
            return kStages[i];
        roll -= kWeights[i];
    }
    // Not reached while the weights add up to 100.
    return 7;
}

std::uint64_t dateSeed(std::uint64_t seed, std::int32_t date) {
    // Each date has a seed of its own, so its rows do not depend on which other dates were filled,
    // or in what order.
    return seed * 0x100000001B3ULL ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(date));
}

// Distinct for the first 160 persons; beyond that a number tells them apart.
QString personName(int index) {
    const auto surname = static_cast<std::size_t>(index) % kSurnames.size();
    // The index / 10 term shifts the given name each time the surnames start over, so one surname
    // meets all 16 given names before a pair returns. Index 12 gives surname 2 and given name (84
    // + 1) % 16 = 5, "李帆"; index 160 is back at the pair of index 0 and becomes "张伟160".
    const auto given = static_cast<std::size_t>(index * 7 + index / 10) % kGivenNames.size();
    QString name = QString::fromUtf8(kSurnames[surname]) + QString::fromUtf8(kGivenNames[given]);
    if (index >= 160)
        name += QString::number(index);
    return name;
}

// Takes exactly three numbers from `rng`, which demoAccountSetNames relies on. The suffix is
// padded to four digits, 7 giving "（0007）", and longer numbers are kept whole.
QString accountSetName(int number, Random &rng) {
    QString name =
        QString::fromUtf8(kPrefixes[static_cast<std::size_t>(rng.below(kPrefixes.size()))]) +
        QString::fromUtf8(kThemes[static_cast<std::size_t>(rng.below(kThemes.size()))]) +
        QString::fromUtf8(kKinds[static_cast<std::size_t>(rng.below(kKinds.size()))]);
    // Names repeat among many account sets; the number keeps each one recognisable.
    return name + QStringLiteral("（%1）").arg(number, 4, 10, QLatin1Char('0'));
}

// Reports every few thousand steps, so a million account sets cost no time in reporting.
class ProgressSteps {
public:
    ProgressSteps(const std::function<void(std::int64_t, std::int64_t)> &report, std::int64_t total)
        : m_report(report), m_total(total) {}
    void step() {
        // The count goes up even without a report function. Only multiples of 4096 are reported,
        // so a run of 2000 steps reports nothing and the last call may come before the total is
        // reached.
        if (++m_done % 4096 == 0 && m_report)
            m_report(m_done, m_total);
    }

private:
    // Held by reference: the function passed in must outlive this object.
    const std::function<void(std::int64_t, std::int64_t)> &m_report;
    std::int64_t m_total;
    std::int64_t m_done = 0;
};

int pickPerson(Random &rng, int persons) {
    // One draw, giving 1 to `persons`; the number goes into the "fzr01" style key.
    return rng.below(persons) + 1;
}

// The values given to DemoRowWriter::add follow the order of these lists, so a column moved here
// must be moved in the add call too.
constexpr const char *kAccountSetColumns[] = {"l_ztbh", "vc_name", "fzr"};
constexpr const char *kStageColumns[] = {"l_ywrq", "l_ztbh", "l_type"};
constexpr const char *kExceptionColumns[] = {"l_id",     "l_ywrq",    "l_ztbh",       "l_errCode",
                                             "vc_error", "vc_source", "vc_exception", "l_resolved"};

// One exception of the demo data, as drawn.
struct DemoException {
    int ztbh = 0;
    int code = 0;
    // Points into the constant kSources, so copying the struct is cheap and the pointer stays
    // valid.
    const SourceTexts *source = nullptr;
    const char *error = nullptr;
    bool resolved = false;
};

// The draws of one business date, in account-set order: each account set's stage, then its
// exceptions. The same seed gives the same draws, so a pass may leave out what it does not write.
template <typename OnStage, typename OnException>
void drawBusinessDate(const std::vector<int> &accountSets, std::int32_t date, std::uint64_t seed,
                      int exceptionPercent, OnStage onStage, OnException onException) {
    // The generator is local and the callbacks cannot reach it, so what they do or leave out has
    // no effect on the draws.
    Random rng(dateSeed(seed, date));
    for (const int ztbh : accountSets) {
        const int type = pickStage(rng);
        onStage(ztbh, type);
        int exceptions =
            type == -1 ? 1 + rng.below(3) : (rng.below(100) < exceptionPercent ? 1 : 0);
        for (int e = 0; e < exceptions; ++e) {
            DemoException exception;
            exception.ztbh = ztbh;
            exception.source = &kSources[static_cast<std::size_t>(rng.below(kSources.size()))];
            exception.error = exception.source->errors[static_cast<std::size_t>(rng.below(3))];
            // About 60 in 100 codes fall in the clearing range, both ends included: below()
            // returns 0 up to last minus first, counted down from the last code. The others come
            // from kOtherCodes.
            exception.code =
                rng.below(100) < 60
                    ? kClearingErrCodeLast -
                          rng.below(kClearingErrCodeLast - kClearingErrCodeFirst + 1)
                    : kOtherCodes[static_cast<std::size_t>(rng.below(kOtherCodes.size()))];
            // An account set in stage -1 keeps its exceptions open, and the && then skips the
            // draw; elsewhere about 15 in 100 are resolved.
            exception.resolved = type != -1 && rng.below(100) < 15;
            onException(exception);
        }
    }
}

DemoDataCounts fillBusinessDate(QSqlDatabase &db, const std::vector<int> &accountSets,
                                std::int32_t date, std::uint64_t seed, int exceptionPercent,
                                ProgressSteps *progress = nullptr) {
    DemoDataCounts counts;
    counts.accountSets = static_cast<int>(accountSets.size());

    // The date's old rows go first, so filling a date again replaces it. The caller must have a
    // transaction open, or a failure further down would leave the date emptied or half filled.
    DemoStatement clearStages(db, QStringLiteral("DELETE FROM account_stages WHERE l_ywrq = ?"));
    clearStages.addBindValue(date);
    clearStages.exec();
    DemoStatement clearExceptions(
        db, QStringLiteral("DELETE FROM account_exceptions WHERE l_ywrq = ?"));
    clearExceptions.addBindValue(date);
    clearExceptions.exec();

    qlonglong nextId = 0;
    {
        // Exception numbers run on across dates, from one above the highest left after the
        // deletion, or from 1 in an empty table. The block ends the query before a row writer
        // takes the connection.
        QSqlQuery maxId(db);
        if (!maxId.exec(QStringLiteral("SELECT COALESCE(MAX(l_id), 0) FROM account_exceptions")) ||
            !maxId.next())
            throw Exception("读取异常编号失败：" +
                            describeSqlError(maxId.lastError(), db.driverName()));
        nextId = maxId.value(0).toLongLong() + 1;
    }

    const auto stageRow = [&](DemoRowWriter &stages) {
        return [&](int ztbh, int type) {
            // Progress advances here alone, once per account set. The second pass below uses an
            // empty stage callback, so nothing is counted twice.
            if (progress)
                progress->step();
            stages.add({date, ztbh, type});
            ++counts.stages;
        };
    };
    const auto exceptionRow = [&](DemoRowWriter &exceptions) {
        return [&](const DemoException &e) {
            const QString error = QString::fromUtf8(e.error);
            // Numbers are handed out in the order of the draws, so they rise with the account set
            // within a date.
            exceptions.add({nextId++, date, e.ztbh, e.code, error,
                            QString::fromLatin1(e.source->code),
                            QStringLiteral("账套 %1 %2（错误码 %3），请核对后重新处理")
                                .arg(e.ztbh)
                                .arg(error)
                                .arg(e.code),
                            e.resolved ? 1 : 0});
            ++counts.exceptions;
        };
    };
    // An optional, so that the writer can be destroyed before the one for the exceptions is made
    // on the same connection.
    std::optional<DemoRowWriter> stages;
    stages.emplace(db, "account_stages", kStageColumns);
    // When two writers can be open side by side, one pass over the draws feeds both tables.
    if (stages->interleaves()) {
        DemoRowWriter exceptions(db, "account_exceptions", kExceptionColumns);
        drawBusinessDate(accountSets, date, seed, exceptionPercent, stageRow(*stages),
                         exceptionRow(exceptions));
        return counts;
    }
    // A copy holds the connection: the stages first, then the same draws for the exceptions.
    drawBusinessDate(accountSets, date, seed, exceptionPercent, stageRow(*stages),
                     [](const DemoException &) {});
    stages->finish();
    stages.reset();
    DemoRowWriter exceptions(db, "account_exceptions", kExceptionColumns);
    // The stages are drawn again and thrown away. They decide how many exceptions follow and keep
    // the generator in step, so the exceptions match the stages already written.
    drawBusinessDate(
        accountSets, date, seed, exceptionPercent, [](int, int) {}, exceptionRow(exceptions));
    exceptions.finish();
    return counts;
}

}  // namespace

DemoDataCounts createDemoDatabase(const DatabaseSettings &settings, const DemoDataOptions &options,
                                  const DemoProgress &report) {
    // Zero account sets are allowed and leave the loops below empty. At least one person is
    // needed, because pickPerson divides by their number.
    if (options.accountSets < 0 || options.accountSets > kDemoMaxAccountSets || options.persons < 1)
        throw Exception("演示数据的账套数或负责人数无效");
    // Set only once the ServiceDatabase exists, so a failure while opening it does not delete
    // whatever lies at that path. It stands outside the try because the handler reads it.
    bool created = false;
    try {
        ServiceDatabase database(settings, true);
        created = true;
        QSqlDatabase &db = database.db();
        if (database.kind() == DatabaseKind::Sqlite) {
            // A demo file is rebuilt rather than recovered: no journal needed while filling it.
            database.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            database.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        }
        database.begin();
        createServiceSchema(database);
        // Serves only the names and persons of the account sets; the stages and exceptions have a
        // generator seeded per date.
        Random rng(options.seed);

        DemoStatement person(
            db, QStringLiteral("INSERT INTO persons_in_charge (fzr, vc_name) VALUES (?, ?)"));
        DemoStatement user(db, QStringLiteral("INSERT INTO dictionaries (vc_dict, vc_value, "
                                              "vc_caption, l_order) VALUES (?, ?, ?, ?)"));
        const QString userList = QStringLiteral("用户列表");
        for (int i = 0; i < options.persons; ++i) {
            // Padded to two digits: "fzr01", and "fzr100" from the hundredth on. pickPerson's
            // numbers are formatted the same way below, and the two must agree for an account set
            // to find its person.
            const QString key = QStringLiteral("fzr%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            const QString name = personName(i);
            person.bindValue(0, key);
            person.bindValue(1, name);
            person.exec();
            // Each person is also entered as a user under the same key. Persons take the order
            // numbers from 1 up, which leaves 0 for the administrator added after the loop.
            user.bindValue(0, userList);
            user.bindValue(1, key);
            user.bindValue(2, name);
            user.bindValue(3, i + 1);
            user.exec();
        }
        user.bindValue(0, userList);
        user.bindValue(1, QStringLiteral("admin"));
        user.bindValue(2, QStringLiteral("系统管理员"));
        user.bindValue(3, 0);
        user.exec();

        DemoStatement param(db, QStringLiteral("INSERT INTO sys_params (l_fundid, vc_param, "
                                               "vc_name, vc_value) VALUES (?, ?, ?, ?)"));
        param.bindValue(0, 0);
        param.bindValue(1, QStringLiteral("XTCS_ZZJDSXSJ"));
        param.bindValue(2, QStringLiteral("做账进度刷新时间（分钟）"));
        param.bindValue(3, QStringLiteral("5"));
        param.exec();

        std::vector<int> numbers;
        numbers.reserve(static_cast<std::size_t>(options.accountSets));
        // Each account set is made, then given its stage and exceptions.
        ProgressSteps progress(report, 2 * std::int64_t{options.accountSets});
        {
            // The block closes this writer before fillBusinessDate needs the connection for its
            // own statements.
            DemoRowWriter accounts(db, "account_sets", kAccountSetColumns);
            for (int i = 0; i < options.accountSets; ++i) {
                progress.step();
                const int ztbh = i + 1;
                // Name first, then person: demoAccountSetNames repeats the draws in this order.
                const QString name = accountSetName(ztbh, rng);
                accounts.add({ztbh, name,
                              QStringLiteral("fzr%1").arg(pickPerson(rng, options.persons), 2, 10,
                                                          QLatin1Char('0'))});
                numbers.push_back(ztbh);
            }
            accounts.finish();
        }
        DemoDataCounts counts = fillBusinessDate(db, numbers, options.businessDate, options.seed,
                                                 options.exceptionPercent, &progress);
        // The triggers are created after the rows, so the bulk fill does not fire them and the
        // version tables start empty. The schema version is recorded in the same transaction and
        // so appears together with the finished data.
        createAccountSetRules(database);
        createChangeTracking(database);
        recordSchemaVersion(database, kServiceSchemaVersion);
        database.commit();
        return counts;
    } catch (...) {
        // PostgreSQL rolled the transaction back; a SQLite file would pass for a database.
        if (created && settings.kind() == DatabaseKind::Sqlite)
            removeLocalFile(settings.database);
        // The ServiceDatabase was destroyed on leaving the try block, so its connection no longer
        // holds the file when it is removed above. The caller still gets the first error.
        throw;
    }
}

DemoDataCounts createDemoDatabase(const QString &sqliteFile, const DemoDataOptions &options) {
    DatabaseSettings settings;
    settings.database = sqliteFile;
    return createDemoDatabase(settings, options);
}

DemoDataCounts addDemoBusinessDate(const DatabaseSettings &settings, std::int32_t businessDate,
                                   std::uint64_t seed, int exceptionPercent) {
    ServiceDatabase database(settings, false);
    QSqlDatabase &db = database.db();
    std::vector<int> numbers;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The order matters: draws are dealt out along this list, so the same seed gives the same
        // rows only if the account sets come in the same order. Forward-only spares the driver
        // from caching rows that are read once.
        if (!q.exec(QStringLiteral("SELECT l_ztbh FROM account_sets ORDER BY l_ztbh")))
            throw Exception("读取账套失败：" + describeSqlError(q.lastError(), db.driverName()));
        while (q.next())
            numbers.push_back(q.value(0).toInt());
    }
    database.begin();
    try {
        // Where createDemoDatabase made the database, the change triggers are already in place, so
        // these rows are tracked as ordinary changes, unlike those of the first date.
        DemoDataCounts counts = fillBusinessDate(db, numbers, businessDate, seed, exceptionPercent);
        database.commit();
        return counts;
    } catch (...) {
        // Also undoes the deletions made by fillBusinessDate, so the date keeps the rows it had
        // before.
        db.rollback();
        throw;
    }
}

DemoDataCounts addDemoBusinessDate(const QString &sqliteFile, std::int32_t businessDate,
                                   std::uint64_t seed, int exceptionPercent) {
    DatabaseSettings settings;
    settings.database = sqliteFile;
    return addDemoBusinessDate(settings, businessDate, seed, exceptionPercent);
}

std::vector<std::string> demoAccountSetNames(const DemoDataOptions &options) {
    // The same draws as the database's generation, so the names are the same.
    Random rng(options.seed);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(options.accountSets));
    for (int i = 0; i < options.accountSets; ++i) {
        names.push_back(accountSetName(i + 1, rng).toStdString());
        // The result is not needed, but the draw is: without it, the names from the second account
        // set on would differ from those in the database.
        pickPerson(rng, options.persons);
    }
    return names;
}
