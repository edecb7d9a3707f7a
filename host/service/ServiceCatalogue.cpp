/*
 * Loads the catalogue of business methods from XML and validates it completely before anyone can
 * use it. loadFile reads a bounded regular file and hands the text to parse, which builds each
 * method through readMethod; that in turn uses readStatement for SQL and readChanges for the
 * refresh-by-change part. The first error throws through invalid, so no partial catalogue is
 * returned. The placeholder scanner at the end supplies the names that readStatement checks
 * against the declared parameters.
 */
#include "host/service/ServiceCatalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <pugixml.hpp>

#include "hostapi/core/RowsetXml.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/data/TextScan.h"

namespace {

// ASCII only and independent of the locale. Parameter names and the placeholder scanner share this
// test, so a name that can be declared can also be found in SQL.
bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

[[noreturn]] void invalid(const std::string &method, const std::string &what) {
    throw Exception("业务方法目录无效" + (method.empty() ? "" : "（" + method + "）") + "：" +
                    what);
}

// `params` is what this particular statement may use, which for changes statements is more than
// the method's own list. Names are compared exactly: :ywrq does not match a parameter Ywrq.
CatalogueStatement readStatement(const std::string &method, const pugi::xml_node &node,
                                 const std::vector<CatalogueParam> &params) {
    CatalogueStatement st;
    st.sql = node.text().get();
    if (trimScanBlanks(st.sql).empty())
        invalid(method, "SQL 为空");
    st.placeholders = sqlPlaceholders(st.sql);
    for (const std::string &p : st.placeholders) {
        if (std::none_of(params.begin(), params.end(),
                         [&](const CatalogueParam &d) { return d.name == p; }))
            invalid(method, "SQL 参数 :" + p + " 未声明");
    }
    return st;
}

// Runs of separators yield no empty names: "t1, t2" gives t1 and t2, and an empty text gives an
// empty list.
std::vector<std::string> splitTableNames(std::string_view text) {
    std::vector<std::string> names;
    std::string current;
    for (const char c : text) {
        if (c == ' ' || c == ',' || c == '\t' || c == '\n') {
            if (!current.empty())
                names.push_back(std::move(current));
            // Also puts the moved-from string back into a known empty state.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        names.push_back(std::move(current));
    return names;
}

// Statements by driver ("" the default one), of which the default must be there unless the
// element is `optional`.
void readDriverStatements(const std::string &method, const pugi::xml_node &parent,
                          const char *element, const std::vector<CatalogueParam> &params,
                          std::map<std::string, CatalogueStatement> &out, bool optional = false) {
    for (pugi::xml_node s : parent.children(element)) {
        // emplace refuses a key already present, so a second element for the same driver, or a
        // second default, is an error.
        if (!out.emplace(s.attribute("driver").value(), readStatement(method, s, params)).second)
            invalid(method, std::string(element) + " 的 SQL 重复");
    }
    if (!optional && !out.count({}))
        invalid(method, std::string("缺少默认的 ") + element);
}

// Needs the method's access, parameters and columns already read. The statements are checked
// against growing copies of the parameter list, so each kind can use just the cache parameters it
// is given.
CatalogueChanges readChanges(const CatalogueMethod &m, const pugi::xml_node &node) {
    if (m.write)
        invalid(m.name, "changes 只用于读方法");
    CatalogueChanges changes;
    changes.key = node.attribute("key").value();
    std::vector<CatalogueParam> params = m.params;
    // Added to a copy, so the method's ordinary SQL cannot refer to :Since unless it declares such
    // a parameter itself.
    params.push_back({CatalogueChanges::kSince, ParamType::Integer, false});
    readDriverStatements(m.name, node, "touched", params, changes.touched);
    // Without a key there are no rows to fetch singly: only `touched` is kept, and order, all and
    // members are not looked at.
    if (changes.key.empty()) {
        if (node.child("rows"))
            invalid(m.name, "没有 key 的 changes 不应有 rows");
        return changes;
    }
    changes.order = node.attribute("order").value();
    bool hidden = false;
    for (const std::string &name : {changes.key, changes.order}) {
        // Null for an empty name or one that is not a reply column; the latter marks the column as
        // hidden. A text key passes with an integer order beside it but fails alone, while a text
        // order column fails in either case.
        const RsField *column = name.empty() ? nullptr : m.column(name);
        // A text key is ordered by the database alone: its rows need an integer order.
        if (column && column->type != RsType::Integer && column->type != RsType::BigInt &&
            column->type != RsType::SmallInt && (name == changes.order || changes.order.empty()))
            invalid(m.name, "changes 的 order（无 order 时 key）须为整数列：" + name);
        hidden = hidden || (!name.empty() && !column);
    }
    if (node.child("all"))
        readDriverStatements(m.name, node, "all", m.params, changes.all);
    else if (hidden)
        invalid(m.name, "changes 的 key 或 order 不是回复列时须有 all");
    // Copied before :Keys is added: the members' `changed` and `packed` statements may use :Since
    // but not :Keys.
    const std::vector<CatalogueParam> sinceParams = params;
    params.push_back({CatalogueChanges::kKeys, ParamType::Text, false});
    readDriverStatements(m.name, node, "rows", params, changes.rows);
    if (const pugi::xml_node members = node.child("members")) {
        CatalogueMembers &counted = changes.members.emplace();
        counted.key = members.attribute("key").value();
        counted.group = members.attribute("group").value();
        if (counted.key.empty() || counted.group.empty())
            invalid(m.name, "members 须有 key 与 group");
        if (!equalsIgnoringAsciiCase(counted.group, changes.key))
            invalid(m.name, "members 的 group 须为 changes 的 key：" + counted.group);
        readDriverStatements(m.name, members, "groups", m.params, counted.groups);
        readDriverStatements(m.name, members, "all", m.params, counted.all);
        readDriverStatements(m.name, members, "changed", sinceParams, counted.changed);
        // The only one that may lack a default, so it can be given for some drivers or left out.
        readDriverStatements(m.name, members, "packed", sinceParams, counted.packed, true);
    }
    return changes;
}

// Order matters: access is settled first because the later attribute checks depend on it,
// parameters come before the SQL that names them, and the changes come last.
CatalogueMethod readMethod(const pugi::xml_node &node) {
    CatalogueMethod m;
    m.name = node.attribute("name").value();
    if (m.name.empty())
        invalid({}, "业务方法没有名称");
    const std::string_view access = node.attribute("access").value();
    if (access == "write")
        m.write = true;
    else if (access != "read")
        invalid(m.name, "access 须为 read 或 write");
    const std::string_view unchanged = node.attribute("unchanged").value();
    if (!unchanged.empty() && (!m.write || (unchanged != "ok" && unchanged != "conflict")))
        invalid(m.name, "unchanged 只用于写方法，须为 ok 或 conflict");
    // A write method with no `unchanged` attribute also ends up true, since "" is not "ok"; a read
    // method is always false.
    m.unchangedIsConflict = m.write && unchanged != "ok";
    if (!node.attribute(m.write ? "reads" : "writes").empty())
        invalid(m.name, m.write ? "写方法用 writes 声明其表" : "读方法用 reads 声明其表");
    const pugi::xml_attribute tables = node.attribute(m.write ? "writes" : "reads");
    std::vector<std::string> &declared = m.write ? m.writes : m.reads;
    // tables.empty() tells whether the attribute is missing, not whether its value is blank. A
    // missing one becomes "*", whereas reads="" goes through splitTableNames and declares no table
    // at all.
    declared = tables.empty() ? std::vector<std::string>{"*"} : splitTableNames(tables.value());
    for (const std::string &table : declared) {
        if (table != "*" && !std::all_of(table.begin(), table.end(), isNameChar))
            invalid(m.name, "表名无效：" + table);
    }

    for (pugi::xml_node p : node.children("param")) {
        CatalogueParam param;
        param.name = p.attribute("name").value();
        const std::string_view type = p.attribute("type").value();
        if (param.name.empty() || !std::all_of(param.name.begin(), param.name.end(), isNameChar))
            invalid(m.name, "参数名无效：" + param.name);
        if (type == "integer")
            param.type = ParamType::Integer;
        else if (type == "float")
            param.type = ParamType::Float;
        else if (type == "text")
            param.type = ParamType::Text;
        else
            invalid(m.name, "参数 " + param.name + " 的类型未知：" + std::string(type));
        param.optional = p.attribute("optional").as_bool(false);
        // Looked up before the push, so the parameter cannot find itself. Parameters differing
        // only in case are distinct, unlike the columns below, whose lookup ignores ASCII case.
        if (m.param(param.name))
            invalid(m.name, "参数重复：" + param.name);
        m.params.push_back(std::move(param));
    }

    for (pugi::xml_node c : node.children("column")) {
        RsField field;
        field.name = c.attribute("name").value();
        if (field.name.empty())
            invalid(m.name, "列没有名称");
        if (!rsTypeFromName(c.attribute("type").value(), field.type))
            invalid(m.name, "列 " + field.name + " 的类型未知：" + c.attribute("type").value());
        field.numericScale = c.attribute("scale").as_int(0);
        field.precision = c.attribute("precision").as_int(0);
        field.hidden = c.attribute("hidden").as_bool(false);
        if (m.column(field.name))
            invalid(m.name, "列重复：" + field.name);
        m.columns.push_back(std::move(field));
    }

    bool haveDefault = false;
    for (pugi::xml_node s : node.children("sql")) {
        const std::string driver = s.attribute("driver").value();
        CatalogueStatement st = readStatement(m.name, s, m.params);
        if (driver.empty()) {
            if (haveDefault)
                invalid(m.name, "默认 SQL 重复");
            m.statement = std::move(st);
            haveDefault = true;
        } else if (!m.driverStatements.emplace(driver, std::move(st)).second) {
            invalid(m.name, "驱动 " + driver + " 的 SQL 重复");
        }
    }
    if (!haveDefault)
        invalid(m.name, "缺少默认 SQL");
    // readChanges consults m.write, m.params and m.columns, so all of them must be complete by
    // now.
    if (const pugi::xml_node changes = node.child("changes"))
        m.changes = readChanges(m, changes);
    return m;
}

}  // namespace

// Falls back to the default SQL for a driver with none of its own. The reference points into this
// method and lives no longer than it.
const CatalogueStatement &CatalogueMethod::statementFor(const std::string &driver) const {
    const auto it = driverStatements.find(driver);
    return it == driverStatements.end() ? statement : it->second;
}

const CatalogueParam *CatalogueMethod::param(std::string_view name) const {
    for (const CatalogueParam &p : params) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

const RsField *CatalogueMethod::column(std::string_view name) const {
    for (const RsField &c : columns) {
        if (equalsIgnoringAsciiCase(c.name, name))
            return &c;
    }
    return nullptr;
}

ServiceCatalogue ServiceCatalogue::parse(std::string_view xml) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        invalid({}, std::string("不是合法的XML（") + parsed.description() + "，位置 " +
                        std::to_string(parsed.offset) + "）");
    const pugi::xml_node root = doc.child("catalogue");
    if (!root)
        invalid({}, "根元素应为 catalogue");
    ServiceCatalogue catalogue;
    for (pugi::xml_node node : root.children("method")) {
        CatalogueMethod m = readMethod(node);
        // Copied first because `m` is moved into the map, while the error message still needs the
        // name.
        const std::string name = m.name;
        if (!catalogue.m_methods.emplace(name, std::move(m)).second)
            invalid(name, "业务方法重复");
    }
    return catalogue;
}

ServiceCatalogue ServiceCatalogue::loadFile(const std::string &path) {
    auto unreadable = [&path](const std::string &why) {
        return Exception("无法读取业务方法目录文件" + why + "：" + path);
    };
    // Non-blocking, so a FIFO in its place does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw unreadable({});
    // Closes the descriptor on every way out, including the exceptions thrown below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asked of the open descriptor rather than the path, so the checks concern the very file that
    // is read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        throw unreadable({});
    if (!S_ISREG(st.st_mode))
        throw unreadable("（不是普通文件）");
    const std::string tooLarge = "（超过 " + std::to_string(kMaxCatalogueBytes >> 20) + " MiB）";
    if (st.st_size > static_cast<off_t>(kMaxCatalogueBytes))
        throw unreadable(tooLarge);
    // The size may change under us, and some files report none: read at most one byte past
    // the cap.
    constexpr std::size_t limit = kMaxCatalogueBytes + 1;
    // One byte more than the reported size leaves room for the read that returns 0: a 1000-byte
    // file fills 1000 of 1001 bytes and ends without growing the buffer.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        // Growth doubles from at least 4096 bytes and is capped at the limit. A file reporting
        // size 0 goes from 1 to 4096, then 8192. A buffer full at the limit already proves the
        // file too large.
        if (used == text.size()) {
            if (text.size() == limit)
                break;
            text.resize(std::min(limit, std::max<std::size_t>(text.size() * 2, 4096)));
        }
        const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw unreadable({});
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    // Exactly 4194304 bytes are accepted; the one extra byte of the buffer is what reveals a
    // longer file.
    if (used > kMaxCatalogueBytes)
        throw unreadable(tooLarge);
    // Cuts off the unused zero bytes before the text reaches the XML parser.
    text.resize(used);
    return parse(text);
}

// The map's transparent comparison allows a lookup without building a std::string. The pointer
// refers into the catalogue and must not outlive it.
const CatalogueMethod *ServiceCatalogue::find(std::string_view method) const {
    const auto it = m_methods.find(method);
    return it == m_methods.end() ? nullptr : &it->second;
}

std::vector<std::string> ServiceCatalogue::methodNames() const {
    std::vector<std::string> names;
    for (const auto &[name, method] : m_methods)
        names.push_back(name);
    return names;
}

// Scans left to right in one pass. The name passed to `found` is a view into `sql`, so a callback
// that keeps it has to copy it or keep the text alive.
void forEachSqlPlaceholder(std::string_view sql,
                           const std::function<void(std::size_t offset, std::size_t length,
                                                    std::string_view name)> &found) {
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // A doubled quote needs no special case: 'it''s' is skipped as two adjacent literals. An
        // unclosed literal swallows the rest of the text.
        if (c == '\'') {
            const auto close = sql.find(c, i + 1);
            i = close == std::string_view::npos ? sql.size() : close + 1;
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            // Both colons are skipped together; otherwise the second one in x::text would start a
            // placeholder named text.
            i += 2;
        } else if (c == ':' && i + 1 < sql.size() && isNameChar(sql[i + 1])) {
            std::size_t end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            // For "a = :Id" this reports offset 4, length 3 and the name Id.
            found(i, end - i, sql.substr(i + 1, end - i - 1));
            i = end;
        } else {
            ++i;
        }
    }
}

// A repeated name is kept once, at its first position: ":A + :B + :A" gives A and B. Binding by
// name thus gets one value for each.
std::vector<std::string> sqlPlaceholders(std::string_view sql) {
    std::vector<std::string> out;
    forEachSqlPlaceholder(sql, [&out](std::size_t, std::size_t, std::string_view name) {
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.emplace_back(name);
    });
    return out;
}
