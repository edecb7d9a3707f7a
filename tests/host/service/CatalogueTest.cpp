/*
 * Checks the rules by which a service catalogue is read from XML and looked up.
 * ServiceCatalogue::parse turns text into methods, each with its access, columns and SQL
 * statements, and the tests then ask find for a method and inspect what was kept. The shipped
 * catalogue is checked for what it offers, small catalogues written inline for what parse accepts
 * or refuses, and sqlPlaceholders on its own for how it scans SQL. The tests open no database and
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "ServiceFixture.h"
#include "platform/data/Exceptions.h"

namespace {

TEST(Catalogue, TheShippedCatalogueOffersEveryMethod) {
    const ServiceCatalogue c = ServiceFixture::shippedCatalogue();
    // Whole vectors are compared, so order and count matter as well as the names. A method added
    // to the shipped catalogue fails here until it is put at its place in this list, which is in
    // byte order.
    EXPECT_EQ(c.methodNames(),
              (std::vector<std::string>{
                  "Account_Set_Delete",   "Account_Set_Edit",     "Account_Set_History",
                  "Account_Set_List",     "Account_Set_New",      "Account_Set_Record",
                  "Account_Set_UnVerify", "Account_Set_Verify",   "Account_Set_Verify_Batch",
                  "Account_Set_Withdraw", "Get_Account_SysParam", "Get_Database_Date",
                  "Get_Dictionary",       "Get_Session_User",     "Liquidate_Exception",
                  "Person_Account_List",  "Person_List",          "ProcessException",
                  "ProcessOverview",      "Stage_Account_List",   "ZZJDZL_Chart_List"}));
    // The methods with the Account_Set_ prefix that only read. A new reading method with that
    // prefix has to be added here, or the loop below expects it to write.
    const std::set<std::string> reads = {"Account_Set_History", "Account_Set_List",
                                         "Account_Set_Record"};
    // Writes run on a connection that may write; everything else cannot.
    for (const std::string &name : c.methodNames()) {
        // rfind from position 0 matches only at the start of the name. Account_Set_Edit has the
        // prefix and is not in reads, so it must write; Account_Set_List has the prefix but is in
        // reads; Liquidate_Exception lacks the prefix and is named by itself.
        const bool writes = name == "Liquidate_Exception" ||
                            (name.rfind("Account_Set_", 0) == 0 && !reads.count(name));
        EXPECT_EQ(c.find(name)->write, writes) << name;
        // Every write compares and sets: a record another desktop changed first is refused. A
        // batch reports how many it verified.
        EXPECT_EQ(c.find(name)->unchangedIsConflict, writes && name != "Account_Set_Verify_Batch")
            << name;
    }
    // Method names match by case: this differs from ProcessOverview in nothing else and must not
    // be found.
    EXPECT_EQ(c.find("processoverview"), nullptr);
    const CatalogueMethod *chart = c.find("ZZJDZL_Chart_List");
    // Column names, unlike method names, are found in either case, as this line and the next show.
    // The assertion ends the test before a null column could be dereferenced.
    ASSERT_NE(chart->column("YWC"), nullptr);
    EXPECT_EQ(chart->column("ywc")->type, RsType::Integer);
    EXPECT_EQ(chart->statement.placeholders, (std::vector<std::string>{"Ywrq"}));
    // statementFor chooses by Qt driver name, and this method needs its own SQL text on each of
    // the two databases.
    EXPECT_NE(c.find("Get_Database_Date")->statementFor("QPSQL").sql,
              c.find("Get_Database_Date")->statementFor("QSQLITE").sql);
}

// Names are expected without their colon, in order of first appearance and once each, so :Ywrq
// used twice gives one entry. In 'it''s :quoted' the doubled quote does not end the literal, which
// leaves only A. A cast such as x::integer, a colon with no name after it and an unclosed literal
// give nothing.
TEST(Catalogue, FindsPlaceholdersAsQtSqlDoes) {
    struct Case {
        const char *sql;
        std::vector<std::string> names;
    } cases[] = {
        {"SELECT 1 WHERE a = :Ywrq AND b = :Ywrq", {"Ywrq"}},
        {"SELECT :FundID, :Param, :Default", {"FundID", "Param", "Default"}},
        {"SELECT ':NotOne', x::integer FROM t WHERE y = :Real_1", {"Real_1"}},
        {"SELECT 'it''s :quoted' WHERE a=:A", {"A"}},
        {"SELECT ':", {}},
        {"SELECT a : b, :", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqlPlaceholders(c.sql), c.names) << c.sql;
}

TEST(Catalogue, RefusesMalformedCatalogues) {
    // Wraps a body in a catalogue of one method. The default attributes are valid; attrs replaces
    // them all, so a case that passes its own must repeat whatever it does not mean to break.
    auto method = [](const std::string &body, const std::string &attrs = "name='M' access='read'") {
        return "<catalogue><method " + attrs + ">" + body + "</method></catalogue>";
    };
    // Each case should break one rule and keep the others. "text order", for instance, supplies an
    // all statement because its key n is not a declared column, so that the string column k is
    // what gets refused.
    struct Case {
        const char *what;
        // Owns its text, since method() returns a temporary that a plain pointer would outlive.
        std::string xml;
        // A fragment the error message must contain, so rewording a message in the parser can fail
        // a case here.
        const char *part;
    } cases[] = {
        {"not XML", "<catalogue>", "不是合法的XML"},
        {"wrong root", "<methods/>", "catalogue"},
        {"no name", method("<sql>SELECT 1</sql>", "access='read'"), "没有名称"},
        {"bad access", method("<sql>SELECT 1</sql>", "name='M' access='maybe'"), "access"},
        {"no sql", method(""), "缺少默认 SQL"},
        {"empty sql", method("<sql>  </sql>"), "SQL 为空"},
        {"undeclared placeholder", method("<sql>SELECT :Ywrq</sql>"), ":Ywrq 未声明"},
        {"unknown param type", method("<param name='A' type='date'/><sql>SELECT 1</sql>"),
         "类型未知"},
        {"bad param name", method("<param name='a-b' type='text'/><sql>SELECT 1</sql>"),
         "参数名无效"},
        {"unknown column type", method("<column name='c' type='uuid'/><sql>SELECT 1</sql>"),
         "类型未知"},
        {"unchanged on a read",
         method("<sql>SELECT 1</sql>", "name='M' access='read' unchanged='ok'"), "unchanged"},
        {"unchanged unknown",
         method("<sql>UPDATE t SET a = 1</sql>", "name='M' access='write' unchanged='maybe'"),
         "unchanged"},
        {"writes on a read", method("<sql>SELECT 1</sql>", "name='M' access='read' writes='t'"),
         "reads"},
        {"reads on a write",
         method("<sql>DELETE FROM t</sql>", "name='M' access='write' reads='t'"), "writes"},
        {"bad table name", method("<sql>SELECT 1</sql>", "name='M' access='read' reads='t;u'"),
         "表名无效"},
        {"changes on a write",
         method("<sql>UPDATE t SET a = 1</sql><changes><touched>SELECT 1</touched></changes>",
                "name='M' access='write'"),
         "只用于读方法"},
        {"changes without touched", method("<sql>SELECT 1</sql><changes/>"), "touched"},
        {"undeclared placeholder in touched",
         method("<sql>SELECT 1</sql><changes><touched>SELECT :Ywrq</touched></changes>"),
         ":Ywrq 未声明"},
        {"text key",
         method("<column name='k' type='string'/><sql>SELECT 1</sql><changes key='k'>"
                "<touched>SELECT 1</touched><rows>SELECT :Keys</rows></changes>"),
         "整数列"},
        {"text order",
         method("<column name='k' type='string'/><sql>SELECT 1</sql><changes key='n' order='k'>"
                "<touched>SELECT 1</touched><all>SELECT 1</all><rows>SELECT :Keys</rows>"
                "</changes>"),
         "整数列"},
        {"hidden key without all",
         method("<sql>SELECT 1</sql><changes key='k'><touched>SELECT 1</touched>"
                "<rows>SELECT :Keys</rows></changes>"),
         "all"},
        {"keyed without rows",
         method("<column name='k' type='int'/><sql>SELECT 1</sql><changes key='k'>"
                "<touched>SELECT :Since</touched></changes>"),
         "rows"},
        {"whole with rows",
         method("<sql>SELECT 1</sql><changes><touched>SELECT 1</touched>"
                "<rows>SELECT 1</rows></changes>"),
         "rows"},
        {"members of another group than the key",
         method("<column name='k' type='int'/><sql>SELECT 1</sql><changes key='k'>"
                "<touched>SELECT 1</touched><rows>SELECT :Keys</rows><members key='m' "
                "group='g'><groups>SELECT 1</groups><all>SELECT 1</all>"
                "<changed>SELECT :Since</changed></members></changes>"),
         "group"},
        {"members reading all since a version",
         method("<column name='k' type='int'/><sql>SELECT 1</sql><changes key='k'>"
                "<touched>SELECT 1</touched><rows>SELECT :Keys</rows><members key='m' "
                "group='k'><groups>SELECT 1</groups><all>SELECT :Since</all></members>"
                "</changes>"),
         ":Since 未声明"},
        {"twice",
         "<catalogue><method name='M' access='read'><sql>SELECT 1</sql></method>"
         "<method name='M' access='read'><sql>SELECT 2</sql></method></catalogue>",
         "重复"},
    };
    for (const Case &c : cases) {
        try {
            ServiceCatalogue::parse(c.xml);
            // Does not end the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Exception &e) {
            // Without this check, a case refused for some unrelated reason would pass unnoticed.
            EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    // A file that cannot be opened throws the same type as malformed XML, rather than giving an
    // empty catalogue.
    EXPECT_THROW(ServiceCatalogue::loadFile("/nonexistent/catalogue.xml"), Exception);
}

// Both methods write with the same SQL, so only the unchanged attribute can account for the
// difference. They have to be writes, because the attribute is refused on a read.
TEST(Catalogue, AWriteMayDeclareThatChangingNoRowIsNoConflict) {
    const ServiceCatalogue c = ServiceCatalogue::parse(
        "<catalogue><method name='A' access='write' unchanged='ok'><sql>DELETE FROM t</sql>"
        "</method><method name='B' access='write' unchanged='conflict'><sql>DELETE FROM t</sql>"
        "</method></catalogue>");
    EXPECT_FALSE(c.find("A")->unchangedIsConflict);
    EXPECT_TRUE(c.find("B")->unchangedIsConflict);
}

}  // namespace
