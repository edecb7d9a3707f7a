// A request on its way to the database: read as the gateway reads it, bound to a method of the
// shipped catalogue and run on an in-memory SQLite database with the service's schema, each in
// a transaction rolled back afterwards. The first byte picks the method. A request is either
// refused with a message before anything runs, or bound as given (a text attribute is the very
// value bound, numbers are bound as numbers), and then every statement fits the schema: it may
// break a constraint or a rule, or find a JSON parameter malformed, never fail as SQL.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/service/AccountSetRules.h"
#include "host/service/DatabaseKind.h"
#include "host/service/RequestBinding.h"
#include "host/service/ServiceCatalogue.h"
#include "host/service/ServiceSchema.h"
#include "hostapi/core/BusinessRequest.h"

namespace {

struct Fixture {
    Fixture() : catalogue(ServiceCatalogue::loadFile(QV_FUZZ_CATALOGUE)) {
        db = QSqlDatabase::addDatabase(QString::fromLatin1(kSqliteDriver), "fuzz");
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            std::abort();
        for (const auto *statements : {&serviceSchemaStatements(), &sqliteAccountSetRules()}) {
            for (const std::string &statement : *statements) {
                QSqlQuery q(db);
                if (!q.exec(QString::fromStdString(statement)))
                    std::abort();
            }
        }
        for (const std::string &name : catalogue.methodNames())
            methods.push_back(catalogue.find(name));
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    ServiceCatalogue catalogue;
    std::vector<const CatalogueMethod *> methods;
    QSqlDatabase db;
};

Fixture &fixture() {
    static Fixture *f = new Fixture;  // never destroyed: the database outlives every input
    return *f;
}

// SQLite's primary result code of a failed statement.
int primaryCode(const QSqlError &error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    Fixture &f = fixture();
    const CatalogueMethod &method = *f.methods[data[0] % f.methods.size()];
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    BusinessRequest request;
    if (!readBusinessRequest(text, request))
        return 0;

    const CatalogueStatement &st = method.statementFor(kSqliteDriver);
    QSqlQuery query(f.db);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromStdString(st.sql)))
        __builtin_trap();
    std::string error;
    if (!bindRequest(query, method, st, request, error)) {
        if (error.rfind("业务方法 " + method.name, 0) != 0)
            __builtin_trap();
        return 0;
    }
    for (const std::string &name : st.placeholders) {
        const CatalogueParam &param = *method.param(name);
        const std::string *value = request.find(name);
        const QVariant bound = query.boundValue(QString::fromStdString(":" + name));
        if (!value) {
            if (!param.optional || !bound.isNull())
                __builtin_trap();
        } else if (param.type == ParamType::Text) {
            if (bound.toString().toStdString() != *value)
                __builtin_trap();
        } else if (param.type == ParamType::Integer ? bound.metaType().id() != QMetaType::LongLong
                                                    : bound.metaType().id() != QMetaType::Double) {
            __builtin_trap();
        }
    }

    if (!f.db.transaction())
        std::abort();
    if (!query.exec()) {
        // A rule refused it, or a text parameter the statement reads as JSON is none.
        const QSqlError e = query.lastError();
        const int code = primaryCode(e);
        if (code != 19 && code != 20 && !e.databaseText().contains(QLatin1String("malformed JSON")))
            __builtin_trap();
    } else {
        while (query.next()) {
        }
    }
    query.finish();
    f.db.rollback();
    return 0;
}
