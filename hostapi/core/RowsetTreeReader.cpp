#include <algorithm>
#include <cstdint>
#include <limits>
#include <pugixml.hpp>
#include <unordered_map>
#include <unordered_set>

#include "hostapi/core/RowsetNames.h"
#include "hostapi/core/RowsetReaderPaths.h"
#include "hostapi/core/RowsetTypes.h"
#include "hostapi/core/RowsetXml.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"

namespace {

struct Failure {
    std::string reason;
};

[[noreturn]] void fail(std::string reason) {
    throw Failure{std::move(reason)};
}

// Texts from the document in messages are cut, so a huge value cannot flood a log.
std::string quoted(std::string_view text) {
    constexpr std::size_t kMax = 60;
    std::string out = "“";
    if (text.size() <= kMax) {
        out += text;
    } else {
        std::size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;  // keep UTF-8 sequences whole
        out += text.substr(0, cut);
        out += "…";
    }
    return out + "”";
}

// Walked without recursion. The children of `skip` are left out: they are the rows, which the
// row walk visits anyway.
void checkDepth(const pugi::xml_node &top, int topDepth, const pugi::xml_node &skip = {}) {
    pugi::xml_node node = top.first_child();
    int depth = topDepth + 1;
    while (node) {
        if (depth > kRowsetMaxDepth)
            fail("XML嵌套层次超过 " + std::to_string(kRowsetMaxDepth) + " 层");
        if (node != skip && node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (!node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == top)
                return;
        }
        node = node.next_sibling();
    }
}

// `name` (NUL-terminated, from the document) equals `expected`, without measuring `name` first.
bool sameName(const char *name, std::string_view expected) {
    for (const char c : expected) {
        if (*name++ != c)
            return false;
    }
    return *name == '\0';
}

using rowset::Names;

Names resolveNames(const pugi::xml_node &root) {
    rowset::NamespaceBindings bindings;
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
        bindings.declare(a.name(), a.value());
    if (std::string fault = bindings.fault(); !fault.empty())
        fail(std::move(fault));
    return bindings.names();
}

pugi::xml_node childNamed(const pugi::xml_node &parent, const std::string &name) {
    return parent.child(name.c_str());
}

int readSmallCount(const pugi::xml_attribute &a, const char *what) {
    const std::string_view text = a.value();
    const auto v = rowset::parseValue(RsType::Integer, text);
    if (!v || v->asIntUnchecked() < 0 || v->asIntUnchecked() > 1'000'000)
        fail(std::string(what) + " 的值无效：" + quoted(text));
    return static_cast<int>(v->asIntUnchecked());
}

bool readFlag(const pugi::xml_attribute &a, const char *what) {
    const auto v = rowset::parseValue(RsType::Boolean, a.value());
    if (!v)
        fail(std::string(what) + " 的值无效：" + quoted(a.value()));
    return v->asBoolUnchecked();
}

// An attribute read from the column's datatype element, or from the column element itself.
pugi::xml_attribute columnAttribute(const pugi::xml_node &column, const pugi::xml_node &datatype,
                                    const std::string &name) {
    if (datatype) {
        if (auto a = datatype.attribute(name.c_str()))
            return a;
    }
    return column.attribute(name.c_str());
}

struct Column {
    RsField field;
    std::string_view attribute;  // the name rows use; points into the document
    int number = 0;
    std::size_t order = 0;
};

std::vector<Column> readSchema(const pugi::xml_node &root, const Names &n) {
    const pugi::xml_node schema = childNamed(root, n.schema);
    if (!schema)
        fail("缺少 " + n.schema + " 元素");
    pugi::xml_node rowType;
    for (pugi::xml_node e = schema.child(n.elementType.c_str()); e;
         e = e.next_sibling(n.elementType.c_str())) {
        if (std::string_view(e.attribute("name").value()) == "row") {
            rowType = e;
            break;
        }
    }
    if (!rowType)
        fail("缺少 name=\"row\" 的 " + n.elementType + " 元素");

    std::vector<Column> columns;
    for (pugi::xml_node c = rowType.child(n.attributeType.c_str()); c;
         c = c.next_sibling(n.attributeType.c_str())) {
        Column col;
        col.order = columns.size();
        col.attribute = c.attribute("name").value();
        if (col.attribute.empty())
            fail("第 " + std::to_string(columns.size() + 1) + " 列没有名称");
        const pugi::xml_attribute realName = c.attribute(n.rsName.c_str());
        col.field.name = realName ? realName.value() : std::string(col.attribute);
        if (auto a = c.attribute(n.rsNumber.c_str()))
            col.number = readSmallCount(a, "rs:number");
        if (auto a = c.attribute(n.rsHidden.c_str()))
            col.field.hidden = readFlag(a, "rs:hidden");
        const pugi::xml_node datatype = c.child(n.datatype.c_str());
        const pugi::xml_attribute typeAttr = columnAttribute(c, datatype, n.dtType);
        // XML-Data's default type is string.
        const std::string_view typeName = typeAttr ? typeAttr.value() : "string";
        if (!rsTypeFromName(typeName, col.field.type))
            fail("列 " + quoted(col.field.name) + " 的类型未知：" + quoted(typeName));
        if (col.field.type == RsType::Numeric) {
            if (auto a = columnAttribute(c, datatype, n.rsScale))
                col.field.numericScale = readSmallCount(a, "rs:scale");
            if (auto a = columnAttribute(c, datatype, n.rsPrecision))
                col.field.precision = readSmallCount(a, "rs:precision");
        }
        columns.push_back(std::move(col));
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column &a, const Column &b) { return a.number < b.number; });
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (columns[i].number != 0 && columns[i].number == columns[i - 1].number)
            fail("rs:number 重复：" + std::to_string(columns[i].number));
    }
    return columns;
}

RecordsetPtr readRows(const pugi::xml_node &root, const Names &n, std::vector<Column> columns) {
    pugi::xml_node data = childNamed(root, n.data);
    if (!data)
        fail("缺少 " + n.data + " 元素");

    std::unordered_map<std::string_view, std::size_t> byAttribute;
    std::unordered_set<std::string> fieldNames;  // recordsets match field names in any case
    std::vector<RsField> fields;
    fields.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!byAttribute.emplace(columns[i].attribute, i).second)
            fail("列名重复：" + quoted(columns[i].attribute));
        if (!fieldNames.insert(asciiFolded(columns[i].field.name)).second)
            fail("列名重复：" + quoted(columns[i].field.name));
        fields.push_back(columns[i].field);
    }

    // Every element is counted as a row; their names are checked by the walk below. Reading
    // each name here would cost a cache miss per row, for a count that is only a reservation.
    std::size_t rowCount = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        if (row.type() == pugi::node_element)
            ++rowCount;
    }

    RecordsetPtr recordset = Recordset::create(std::move(fields));
    recordset->reserve(rowCount);
    const std::size_t width = columns.size();
    std::vector<std::size_t> seenInRow(width, 0);
    std::vector<Variant> values(width);
    // A fault in a value is reported only once every row's shape has been checked: a misshapen
    // row anywhere outranks it.
    std::string valueFault;
    std::size_t rowNumber = 0;
    pugi::xml_node next;
    for (pugi::xml_node row = data.first_child(); row; row = next) {
        next = row.next_sibling();
        if (row.type() != pugi::node_element)
            continue;
        if (!sameName(row.name(), n.row))
            fail(n.data + " 中有未知元素：" + quoted(row.name()));
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element)
                fail("数据行不应含有子元素");
        }
        ++rowNumber;
        if (!valueFault.empty())
            continue;
        std::size_t expected = 0;
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            const char *name = a.name();
            std::size_t index;
            // Writers put attributes in column order, so the next column is the usual match.
            if (expected < width && sameName(name, columns[expected].attribute)) {
                index = expected;
            } else {
                const auto it = byAttribute.find(name);
                if (it == byAttribute.end()) {
                    valueFault =
                        "第 " + std::to_string(rowNumber) + " 行有未声明的列：" + quoted(name);
                    break;
                }
                index = it->second;
            }
            expected = index + 1;
            if (seenInRow[index] == rowNumber) {
                valueFault = "第 " + std::to_string(rowNumber) + " 行的列重复：" + quoted(name);
                break;
            }
            seenInRow[index] = rowNumber;
            const std::string_view text = a.value();
            if (rowset::isIntegerType(columns[index].field.type) &&
                rowset::readPlainInteger(text, columns[index].field.type, values[index]))
                continue;
            if (!rowset::parseValueInto(columns[index].field.type, text, values[index])) {
                valueFault = "第 " + std::to_string(rowNumber) + " 行列 " +
                             quoted(columns[index].field.name) + " 的值不符合类型 " +
                             rsTypeName(columns[index].field.type) + "：" + quoted(text);
                break;
            }
        }
        if (!valueFault.empty())
            continue;
        // The buffer is left empty by the last row; a column the row does not name is Null.
        for (std::size_t i = 0; i < width; ++i) {
            if (seenInRow[i] != rowNumber)
                values[i] = Variant::null();
        }
        recordset->appendRow(values.data(), width);
        // A row read is dropped from the document: the parser's pages it frees hold the next
        // rows' texts, so the tree and the recordset are not both whole at once (a large reply
        // peaks lower by about the tree's size).
        data.remove_child(row);
    }
    if (!valueFault.empty())
        fail(std::move(valueFault));
    recordset->MoveFirst();
    return recordset;
}

}  // namespace

namespace {

// The element that holds the rows, or a null node when the names do not resolve (the reader
// then fails before it reads rows).
pugi::xml_node dataElement(const pugi::xml_node &root) {
    if (!root)
        return {};
    try {
        return childNamed(root, resolveNames(root).data);
    } catch (const Failure &) {
        return {};
    }
}

// `load` fills the document; the reading and every reason are the same whichever buffer the
// parser works on.
template <typename Load>
RecordsetPtr readDocument(std::string *reason, Load &&load) {
    try {
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = load(doc);
        if (!parsed)
            fail(std::string("不是合法的XML（") + parsed.description() + "，位置 " +
                 std::to_string(parsed.offset) + "）");
        // Nesting too deep outranks every other fault. The rows are left to the row walk,
        // which sees their children; any fault found before that walk is through checks the
        // rows' depth first.
        const pugi::xml_node root = doc.document_element();
        const pugi::xml_node data = dataElement(root);
        checkDepth(doc, 0, data);
        try {
            if (!root)
                fail("XML没有根元素");
            // The parser takes several top-level elements; well-formed XML has one.
            for (pugi::xml_node n = root.next_sibling(); n; n = n.next_sibling()) {
                if (n.type() == pugi::node_element)
                    fail("XML只能有一个根元素");
            }
            const Names names = resolveNames(root);
            return readRows(root, names, readSchema(root, names));
        } catch (const Failure &) {
            if (data)
                checkDepth(data, 2);
            throw;
        }
    } catch (const Failure &f) {
        if (reason)
            *reason = "记录集XML无效：" + f.reason;
    } catch (const std::bad_alloc &) {
        if (reason)
            *reason = "记录集XML无效：内存不足";
    } catch (const std::exception &e) {
        if (reason)
            *reason = std::string("记录集XML无效：") + e.what();
    }
    return nullptr;
}

}  // namespace

RecordsetPtr readRowsetXmlTree(std::string_view xml, std::string *reason) {
    // The parser copies the text into a buffer of its own.
    return readDocument(reason, [xml](pugi::xml_document &doc) {
        return doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    });
}

RecordsetPtr readRowsetXmlTreeInPlace(std::string &buffer, std::string *reason) {
    return readDocument(reason, [&buffer](pugi::xml_document &doc) {
        // The parser reads a copy with its terminating zero included, which changes how a text
        // with a zero byte inside fails; the string's own terminator plays that part here (the
        // parser writes nothing but zeros into a buffer's last character).
        return doc.load_buffer_inplace(buffer.data(), buffer.size() + 1, pugi::parse_default,
                                       pugi::encoding_utf8);
    });
}
