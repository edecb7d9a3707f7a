/*
 * Builds a database the way the service creates it, opens it with a connection of its own and asks
 * SQLite for the query plan of each method in the shipped catalogue. No statement is run for its
 * rows; the test reads only the text of the plans.
 */
#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "ServiceFixture.h"
#include "host/service/ServiceSchema.h"

namespace {

using ServiceSchema = ServiceFixture;

// At a million account sets a sort in a temporary tree spills hundreds of megabytes to disk:
// every statement of the catalogue is served in index order.
TEST_F(ServiceSchema, EveryCatalogueQueryRunsWithoutATemporarySortTree) {
    const QString file = path("plan.db");
    createServiceDatabase(file);
    const ServiceCatalogue catalogue = shippedCatalogue();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "plan-check");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        for (const std::string &name : catalogue.methodNames()) {
            const CatalogueMethod &m = *catalogue.find(name);
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") +
                                  QString::fromStdString(m.statementFor("QSQLITE").sql)))
                << name << ": " << q.lastError().text().toStdString();
            // Only the plan is wanted, so the value 1 stands in for every parameter, whatever its
            // real type.
            for (const std::string &p : m.statementFor("QSQLITE").placeholders)
                q.bindValue(QString::fromStdString(":" + p), 1);
            ASSERT_TRUE(q.exec()) << name << ": " << q.lastError().text().toStdString();
            // The fourth column of EXPLAIN QUERY PLAN holds the readable step, one row per step; a
            // sort shows there as "USE TEMP B-TREE".
            std::string plan;
            while (q.next())
                plan += q.value(3).toString().toStdString() + "\n";
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << name << ":\n" << plan;
        }
    }
    // Comes after the inner block because the connection may be removed only once no database
    // handle or query uses it.
    QSqlDatabase::removeDatabase("plan-check");
}

}  // namespace
