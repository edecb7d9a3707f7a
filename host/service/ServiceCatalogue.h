#pragma once

// The catalogue of business methods: each is one SQL statement whose named parameters take
// the request's attributes of the same names, always bound. Loaded from an XML file that a
// host administrator may adapt:
//
//   <catalogue>
//     <method name="ProcessOverview" access="read">
//       <param name="Ywrq" type="integer"/>          integer | float | text; optional="true"
//       <column name="l_ztbh" type="int"/>           reply type of a result column (rowset
//                                                    type names; number takes scale, precision)
//       <sql>SELECT ... WHERE l_ywrq = :Ywrq</sql>
//       <sql driver="QPSQL">...</sql>                where a driver needs other SQL
//     </method>
//   </catalogue>
//
// A read method runs on a connection that cannot write. A write method runs in a transaction
// of its own, and its WHERE names the state the desktop saw (compare-and-set): when two desktops
// act on the same record at once, the second finds that state gone, changes no row and gets
// kRecordChangedText, with nothing written. unchanged="ok" on a write method whose statement
// may rightly change no row turns that off.
//
// reads="t1 t2" on a read method and writes="t1" on a write method name the tables they touch:
// with hot standbys, a desktop's reads of a table it just wrote go to the primary until a standby
// has replayed that write. Left out (or "*"), a read reads and a write writes every table;
// reads="" reads none.
//
// A read method may be refreshed by change (ChangeCache.h):
//
//       <changes key="l_ztbh">                 an integer column, unique, the rows' order
//         <touched>SELECT ... WHERE l_rowver >= :Since</touched>   keys changed since :Since
//         <rows>SELECT ... WHERE key IN :Keys</rows>               those rows now (:Keys is a
//       </changes>                                                 JSON array of the keys)
//
// order="col" names an integer column the rows are ordered by instead (ties by key; a text key
// needs one, the database's own rank of it, as the database orders text). A key or
// order column that is no declared reply column is read, not sent: <all> then gives every row
// with them, in place of <sql>. Without key the answer is kept whole and read again when
// <touched> gives any row. All take driver="..." as <sql> does, and the method's parameters.
//
// An aggregate of integer sums per group may be counted by its members instead, each refresh
// moving the sums by what its changed members brought and took (ChangeCacheMembers.h):
//
//       <members key="l_ztbh" group="fzr">      an integer key; the group column of the reply
//         <groups>...</groups>   every group as the method shows it, with the order column
//         <all>...</all>         every member: its key, its group and its share of each sum
//                                (the other columns, each a reply column summed per group)
//         <changed>...</changed> the same for the members changed since :Since (a row whose
//                                group is null: the member is gone or in none); a row whose key
//                                is null means that the groups changed: all is read again
//         <packed>...</packed>   optional, tried before <changed>: one row of one text, the
//                                members changed since :Since whose group stayed as it was,
//                                packed; null when any may have changed group (or the groups
//                                changed): <changed> is read then
//       </members>
//
// A packed text lists the members by their shares: "s1,s2|k1,k2,k3;s1,s2|k4" (an empty
// text: none changed), the shares in the order of <all>'s sum columns, the keys ascending, each
// after the first of its list given as its difference from the one before. It spares the rows'
// framing and the groups on the wire: a few bytes a member.
//
// A group with no member is not shown. Where the members cannot be counted (a key that is
// not a small non-negative integer, a value that is not an integer) the method is refreshed
// by its <touched> and <rows> as above.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Recordset.h"
#include "platform/data/ShownText.h"

enum class ParamType { Integer, Float, Text };

struct CatalogueParam {
    std::string name;
    ParamType type = ParamType::Text;
    bool optional = false;  // a missing attribute binds Null
};

struct CatalogueStatement {
    std::string sql;
    std::vector<std::string> placeholders;  // distinct, in order of first use
};

// What a desktop is told when the record it acted on was changed by another one first.
// Sent as it is (a client may compare it); shown translated.
inline constexpr const char *kRecordChangedText =
    QT_TRANSLATE_NOOP("ServiceCatalogue", "记录已被他人修改，请刷新后重试");

struct CatalogueMembers {
    std::string key;
    std::string group;
    std::map<std::string, CatalogueStatement> groups;  // by Qt driver name; "" the default
    std::map<std::string, CatalogueStatement> all;
    std::map<std::string, CatalogueStatement> changed;
    std::map<std::string, CatalogueStatement> packed;  // none, or only for some drivers
};

struct CatalogueChanges {
    std::string key;                                    // empty: the answer is kept whole
    std::string order;                                  // empty: the key
    std::map<std::string, CatalogueStatement> touched;  // by Qt driver name; "" the default
    std::map<std::string, CatalogueStatement> rows;
    std::map<std::string, CatalogueStatement> all;  // empty: the method's own statement
    std::optional<CatalogueMembers> members;        // an aggregate counted by its members

    // The parameters the cache binds itself.
    static constexpr const char *kSince = "Since";
    static constexpr const char *kKeys = "Keys";
};

struct CatalogueMethod {
    std::string name;
    bool write = false;
    bool unchangedIsConflict = false;  // a write method whose statement changed no row
    std::vector<CatalogueParam> params;
    std::vector<RsField> columns;  // declared reply columns; others are typed from the result
    CatalogueStatement statement;
    std::map<std::string, CatalogueStatement> driverStatements;  // by Qt driver name
    std::vector<std::string> reads;                              // read method: tables; "*": any
    std::vector<std::string> writes;                             // write method: tables; "*": any
    std::optional<CatalogueChanges> changes;                     // refreshed by change

    const CatalogueStatement &statementFor(const std::string &driver) const;
    const CatalogueParam *param(std::string_view name) const;
    const RsField *column(std::string_view name) const;  // any ASCII case
};

class ServiceCatalogue {
public:
    // Raise Exception with the reason (and the method) when the catalogue is malformed: a
    // placeholder with no declared parameter, an unknown type, a method declared twice.
    static ServiceCatalogue parse(std::string_view xml);
    // A regular file of at most kMaxCatalogueBytes; read no further than that.
    static ServiceCatalogue loadFile(const std::string &path);

    static constexpr std::size_t kMaxCatalogueBytes = std::size_t{4} << 20;

    const CatalogueMethod *find(std::string_view method) const;
    std::vector<std::string> methodNames() const;

private:
    std::map<std::string, CatalogueMethod, std::less<>> m_methods;
};

// The named placeholders (":Name") of an SQL text outside single-quoted literals, found as Qt
// Sql finds them ("::" casts are none). Catalogue SQL keeps such words out of comments and
// double-quoted names.
std::vector<std::string> sqlPlaceholders(std::string_view sql);
// The same scan, calling `found` for each placeholder in order (repeats included), with its
// offset and length in `sql` (the colon included) and its name.
void forEachSqlPlaceholder(std::string_view sql,
                           const std::function<void(std::size_t offset, std::size_t length,
                                                    std::string_view name)> &found);
