// The rowset reply read front to back without a parse tree. Only the header (the root, the
// schema and whatever else stands beside the rows) is kept, as a small tree of its own; the
// rows go straight into the recordset. Anything this reader does not take exactly as the tree
// reader would makes it decline, and the tree reader answers instead.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "hostapi/core/RowsetNames.h"
#include "hostapi/core/RowsetReaderPaths.h"
#include "hostapi/core/RowsetTypes.h"
#include "hostapi/core/RowsetValueScan.h"
#include "hostapi/core/RowsetXml.h"
#include "hostapi/core/XmlEscape.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/TextPool.h"

namespace {

struct Decline {};

[[noreturn]] void decline() {
    throw Decline{};
}

using rowsetscan::is;
using rowsetscan::kName;
using rowsetscan::kNameStart;
using rowsetscan::kSpace;

// `&...;` at p (p[0] == '&'), decoded into `out`; returns the position after it.
// `asWritten` is cleared unless the reference is the one the rowset writer uses for the character.
const char *decodeEntity(const char *p, const char *end, std::string &out, bool &asWritten) {
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto &[entity, c] : kNamed) {
        if (rest.substr(0, entity.size()) == entity) {
            out += c;
            return p + entity.size();
        }
    }
    if (rest.size() < 4 || rest[1] != '#')
        decline();
    const bool hex = rest[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    std::uint32_t code = 0;
    const std::size_t first = i;
    for (; i < rest.size() && i - first < 7; ++i) {
        const char c = rest[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            digit = static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        else
            break;
        code = code * (hex ? 16 : 10) + digit;
    }
    // A zero cuts the text where it stands in the tree reader; an empty or endless reference
    // is kept as text there. Neither is what a writer produces.
    if (i == first || i >= rest.size() || rest[i] != ';' || code == 0 || code > 0x10FFFF)
        decline();
    if (hex || code >= 0x20 || (rest[first] == '0'))
        asWritten = false;
    appendUtf8(out, code);
    return p + i + 1;
}

// Whether p starts with `text`. The texts are a few bytes long: two words that may overlap beat
// a call to memcmp.
bool sameBytes(const char *p, std::string_view text) {
    const std::size_t n = text.size();
    if (n < 8 || n > 16)
        return std::memcmp(p, text.data(), n) == 0;
    std::uint64_t a, b, c, d;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, text.data(), 8);
    std::memcpy(&c, p + n - 8, 8);
    std::memcpy(&d, text.data() + n - 8, 8);
    return ((a ^ b) | (c ^ d)) == 0;
}

enum class TagStep { Attribute, Closed, Open };

// Hands the pages of a reply the reader has passed back to the system, a few megabytes at a
// time; the page holding the first row's start and everything before it stay.
class PageReleaser {
public:
    explicit PageReleaser(std::size_t step)
        : m_page(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE))), m_step(step) {}
    void startAt(const char *p) {
        m_from = m_to = (reinterpret_cast<std::uintptr_t>(p) / m_page + 1) * m_page;
    }
    void passed(const char *p) {
        const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(p) / m_page * m_page;
        if (m_to == 0 || to < m_to + m_step)
            return;
        madvise(reinterpret_cast<void *>(m_to), to - m_to, MADV_DONTNEED);
        m_to = to;
    }
    // The pages handed back so far: [from, to).
    char *from() const { return reinterpret_cast<char *>(m_from); }
    char *to() const { return reinterpret_cast<char *>(m_to); }

private:
    std::uintptr_t m_page;
    std::uintptr_t m_step;
    std::uintptr_t m_from = 0;
    std::uintptr_t m_to = 0;
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    bool atEnd() const { return m_p == m_end; }
    std::size_t left() const { return static_cast<std::size_t>(m_end - m_p); }
    const char *position() const { return m_p; }
    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    char peekAt(std::size_t n) const {
        return static_cast<std::size_t>(m_end - m_p) > n ? m_p[n] : '\0';
    }
    void advance(std::size_t n = 1) { m_p += n; }
    void expect(char c) {
        if (peek() != c)
            decline();
        ++m_p;
    }
    // Skips white space; whether there was any.
    bool skipSpace() {
        const char *start = m_p;
        while (m_p < m_end && is(*m_p, kSpace))
            ++m_p;
        return m_p != start;
    }
    // Whether the name at the current position is `name`; steps over it when it is.
    bool takeName(std::string_view name) {
        const auto left = static_cast<std::size_t>(m_end - m_p);
        if (left < name.size() || (left > name.size() && is(m_p[name.size()], kName)))
            return false;
        // Names are short: a loop beats a call.
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (m_p[i] != name[i])
                return false;
        }
        m_p += name.size();
        return true;
    }
    // Whether the bytes at the current position are `text`; steps over them when they are.
    bool takeText(std::string_view text) {
        if (static_cast<std::size_t>(m_end - m_p) < text.size() || !sameBytes(m_p, text))
            return false;
        m_p += text.size();
        return true;
    }
    std::string_view name() {
        const char *start = m_p;
        if (!is(peek(), kNameStart))
            decline();
        while (m_p < m_end && is(*m_p, kName))
            ++m_p;
        return {start, static_cast<std::size_t>(m_p - start)};
    }
    // After an attribute's name: `= 'value'`. The value is left in `scratch` when it had to be
    // decoded, else it is the text itself. `asWritten` is cleared unless the bytes are the ones
    // the rowset writer writes for this text.
    std::string_view attributeValue(std::string &scratch, bool &asWritten) {
        if (peekAt(1) != '\'')
            asWritten = false;
        if (peek() == '=') {
            ++m_p;
        } else {
            skipSpace();
            expect('=');
        }
        char quote = peek();
        if (quote != '\'' && quote != '"') {
            skipSpace();
            quote = peek();
            if (quote != '\'' && quote != '"')
                decline();
        }
        ++m_p;
        return valueAfterQuote(quote, scratch, asWritten);
    }
    // The value after its opening quote, as attributeValue gives it.
    std::string_view valueAfterQuote(char quote, std::string &scratch, bool &asWritten) {
        const char *start = m_p;
        m_p = rowsetscan::valueStop(m_p, m_end, asWritten);
        if (m_p < m_end && *m_p == quote) {
            return {start, static_cast<std::size_t>(m_p++ - start)};
        }
        scratch.assign(start, static_cast<std::size_t>(m_p - start));
        while (true) {
            if (m_p == m_end)
                decline();
            const char c = *m_p;
            if (!is(c, rowsetscan::kValueStop)) {
                const char *const run = m_p;
                m_p = rowsetscan::valueStop(m_p, m_end, asWritten);
                scratch.append(run, static_cast<std::size_t>(m_p - run));
                continue;
            }
            if (c == quote) {
                ++m_p;
                return scratch;
            }
            if (c == '&') {
                m_p = decodeEntity(m_p, m_end, scratch, asWritten);
            } else if (c == '\t' || c == '\n') {
                scratch += ' ';
                asWritten = false;
                ++m_p;
            } else if (c == '\r') {
                // A line break of two bytes is one blank.
                scratch += ' ';
                asWritten = false;
                ++m_p;
                if (m_p < m_end && *m_p == '\n')
                    ++m_p;
            } else if (c == '<' || c == '\0') {
                decline();
            } else {
                if (rowsetscan::clearsAsWritten(c))
                    asWritten = false;
                scratch += c;
                ++m_p;
            }
        }
    }
    // Within a start tag, after its name or an attribute: `/>`, `>`, or white space and the
    // next attribute's name.
    TagStep nextInTag() {
        const bool spaced = skipSpace();
        if (peek() == '/') {
            ++m_p;
            expect('>');
            return TagStep::Closed;
        }
        if (peek() == '>') {
            ++m_p;
            return TagStep::Open;
        }
        if (!spaced)
            decline();
        return TagStep::Attribute;
    }
    // `</name>` at the current position.
    void endTag(std::string_view name) {
        expect('<');
        expect('/');
        if (this->name() != name)
            decline();
        skipSpace();
        expect('>');
    }

private:
    const char *m_p;
    const char *m_end;
};

// An element outside the rows, with its attributes decoded and its child elements.
struct Node {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string>> attributes;
    std::vector<Node> children;

    const std::string *attribute(std::string_view n) const {
        for (const auto &a : attributes) {
            if (a.first == n)
                return &a.second;
        }
        return nullptr;
    }
    const Node *child(std::string_view n) const {
        for (const Node &c : children) {
            if (c.name == n)
                return &c;
        }
        return nullptr;
    }
};

// The start tag after its '<': the name, the attributes, and whether it closes itself.
bool readStartTag(Scanner &in, Node &node) {
    std::string scratch;
    node.name = in.name();
    while (true) {
        const TagStep step = in.nextInTag();
        if (step != TagStep::Attribute)
            return step == TagStep::Closed;
        const std::string_view name = in.name();
        bool asWritten = true;
        const std::string_view value = in.attributeValue(scratch, asWritten);
        node.attributes.emplace_back(name, std::string(value));
    }
}

// The content of an element whose start tag was read, up to and with its end tag.
void readContent(Scanner &in, Node &node, int depth) {
    while (true) {
        in.skipSpace();
        if (in.peek() != '<')
            decline();  // text, or the end of the document
        if (in.peekAt(1) == '/') {
            in.endTag(node.name);
            return;
        }
        in.advance();
        if (depth + 1 > kRowsetMaxDepth)
            decline();
        Node &child = node.children.emplace_back();
        if (!readStartTag(in, child))
            readContent(in, child, depth + 1);
    }
}

using rowset::Names;

Names resolveNames(const Node &root) {
    rowset::NamespaceBindings bindings;
    for (const auto &[name, value] : root.attributes)
        bindings.declare(name, value);
    if (!bindings.fault().empty())
        decline();
    return bindings.names();
}

int smallCount(const std::string &text) {
    const auto v = rowset::parseValue(RsType::Integer, text);
    if (!v || v->asIntUnchecked() < 0 || v->asIntUnchecked() > 1'000'000)
        decline();
    return static_cast<int>(v->asIntUnchecked());
}

const std::string *columnAttribute(const Node &column, const Node *datatype,
                                   const std::string &name) {
    if (datatype) {
        if (const std::string *a = datatype->attribute(name))
            return a;
    }
    return column.attribute(name);
}

struct Column {
    RsField field;
    std::string attribute;  // the name rows use
    int number = 0;
};

std::vector<Column> readSchema(const Node &schema, const Names &n) {
    const Node *rowType = nullptr;
    for (const Node &e : schema.children) {
        if (e.name != n.elementType)
            continue;
        const std::string *name = e.attribute("name");
        if (name && *name == "row") {
            rowType = &e;
            break;
        }
    }
    if (!rowType)
        decline();
    std::vector<Column> columns;
    for (const Node &c : rowType->children) {
        if (c.name != n.attributeType)
            continue;
        Column col;
        const std::string *attribute = c.attribute("name");
        if (!attribute || attribute->empty())
            decline();
        col.attribute = *attribute;
        const std::string *realName = c.attribute(n.rsName);
        col.field.name = realName ? *realName : col.attribute;
        if (const std::string *a = c.attribute(n.rsNumber))
            col.number = smallCount(*a);
        if (const std::string *a = c.attribute(n.rsHidden)) {
            const auto v = rowset::parseValue(RsType::Boolean, *a);
            if (!v)
                decline();
            col.field.hidden = v->asBoolUnchecked();
        }
        const Node *datatype = c.child(n.datatype);
        const std::string *typeName = columnAttribute(c, datatype, n.dtType);
        if (!rsTypeFromName(typeName ? std::string_view(*typeName) : "string", col.field.type))
            decline();
        if (col.field.type == RsType::Numeric) {
            if (const std::string *a = columnAttribute(c, datatype, n.rsScale))
                col.field.numericScale = smallCount(*a);
            if (const std::string *a = columnAttribute(c, datatype, n.rsPrecision))
                col.field.precision = smallCount(*a);
        }
        columns.push_back(std::move(col));
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column &a, const Column &b) { return a.number < b.number; });
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (columns[i].number != 0 && columns[i].number == columns[i - 1].number)
            decline();
    }
    return columns;
}

class RowReader {
public:
    RowReader(const Names &names, std::vector<Column> columns)
        : m_rowName(names.row), m_columns(std::move(columns)) {
        std::unordered_set<std::string> fieldNames;  // recordsets match names in any case
        std::vector<RsField> fields;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const std::string &attribute = m_columns[i].attribute;
            // A row's attribute is matched by its bytes: only a name reads as one.
            if (!is(attribute.front(), kNameStart) ||
                !std::all_of(attribute.begin(), attribute.end(),
                             [](char c) { return is(c, kName); }) ||
                !m_byAttribute.emplace(attribute, i).second ||
                !fieldNames.insert(asciiFolded(m_columns[i].field.name)).second)
                decline();
            fields.push_back(m_columns[i].field);
            m_starts.push_back(" " + attribute + "='");
        }
        m_recordset = Recordset::create(std::move(fields));
        m_seen.assign(m_columns.size(), 0);
        m_values.resize(m_columns.size());
        m_texts.resize(m_columns.size());
    }

    // The rows of the data element whose start tag was read, up to and with its end tag. With
    // a releaser, the pages of rows exactly as the rowset writer writes them go while they are
    // read; should the reader decline later, writeBack puts them back.
    RecordsetPtr read(Scanner &in, std::string_view dataName, bool closed, const char *textEnd,
                      PageReleaser *releaser) {
        const std::size_t width = m_columns.size();
        std::size_t rowNumber = 0;
        const char *firstRow = nullptr;
        const char *lastEnd = nullptr;  // after the previous row's tag
        bool lastAsWritten = false;
        while (!closed) {
            in.skipSpace();
            if (in.peek() != '<')
                decline();
            if (releaser && m_asWritten)
                trackWrittenRows(*releaser, rowNumber, in.position(), lastEnd, lastAsWritten);
            if (in.peekAt(1) == '/') {
                in.endTag(dataName);
                break;
            }
            in.advance();
            if (!in.takeName(m_rowName))
                decline();
            ++rowNumber;
            lastAsWritten = readAttributes(in, rowNumber);
            lastEnd = in.position();
            for (std::size_t i = 0; i < width; ++i) {
                if (m_seen[i] != rowNumber)
                    makeCell(i, [] { return Variant::null(); });
            }
            m_recordset->appendRow(m_values.data(), width);
            // The rows' own size sets the reservation: no pass ahead to count them.
            if (rowNumber == 1)
                firstRow = in.position();
            else if (rowNumber == 64)
                reserveFor(rowNumber, firstRow, in.position(), textEnd);
        }
        m_recordset->MoveFirst();
        return m_recordset;
    }

private:
    // At the start of a row or of the data's end tag: the rows before it, each followed by the
    // writer's line break and tab, can be written back from the recordset, so their pages may go.
    void trackWrittenRows(PageReleaser &releaser, std::size_t rows, const char *here,
                          const char *lastEnd, bool lastAsWritten) {
        if (rows == 0) {
            m_firstRow = here;
            releaser.startAt(here);
            return;
        }
        if (!lastAsWritten || here - lastEnd != 2 || lastEnd[0] != '\n' || lastEnd[1] != '\t') {
            m_asWritten = false;  // from here on the text stays as it is
            return;
        }
        m_writtenRows = rows;
        releaser.passed(here);
    }

public:
    // Writes the pages handed back again, from the rows the recordset holds.
    void writeBack(const PageReleaser &releaser) const {
        char *const from = releaser.from();
        char *const to = releaser.to();
        if (from == to)
            return;
        const char *at = m_firstRow;
        std::string unit;
        for (std::size_t row = 1; row <= m_writtenRows && at < to; ++row) {
            unit.assign("<").append(m_rowName);
            for (std::size_t i = 0; i < m_columns.size(); ++i) {
                const Variant value =
                    m_recordset->valueAt(static_cast<std::int64_t>(row), static_cast<int>(i));
                if (value.isNull())
                    continue;
                unit.append(" ").append(m_columns[i].attribute).append("='");
                rowset::formatValue(m_columns[i].field.type, value, unit);
                unit += '\'';
            }
            unit += "/>\n\t";
            const char *const end = at + unit.size();
            const char *const copyFrom = std::max<const char *>(at, from);
            const char *const copyTo = std::min<const char *>(end, to);
            if (copyFrom < copyTo)
                std::memcpy(from + (copyFrom - from), unit.data() + (copyFrom - at),
                            static_cast<std::size_t>(copyTo - copyFrom));
            at = end;
        }
    }

private:
    void reserveFor(std::size_t rows, const char *from, const char *to, const char *textEnd) {
        const auto perRow = static_cast<double>(to - from) / static_cast<double>(rows - 1);
        const auto left = static_cast<double>(textEnd - to);
        m_recordset->reserve(rows + static_cast<std::size_t>(left / perRow * 1.1) + 16);
    }

    // Whether the row's bytes are the ones the rowset writer writes for its values.
    bool readAttributes(Scanner &in, std::size_t rowNumber) {
        std::size_t expected = 0;
        const std::size_t width = m_columns.size();
        bool asWritten = true;
        while (true) {
            std::size_t index;
            // The writer's form first: the next column, one blank before it, no blanks around
            // '=', single quotes. It reads exactly as the steps below would read it.
            if (expected < width && in.takeText(m_starts[expected])) {
                index = expected;
                if (m_seen[index] == rowNumber)
                    decline();
                m_seen[index] = rowNumber;
                if (!readWrittenInteger(in, index, asWritten))
                    storeValue(index, in.valueAfterQuote('\'', m_scratch, asWritten), asWritten);
                expected = index + 1;
                continue;
            }
            const char *const before = in.position();
            const TagStep step = in.nextInTag();
            if (step == TagStep::Closed)
                return asWritten && in.position() == before + 2;
            if (step == TagStep::Open) {
                // Only white space between a row's tags.
                in.skipSpace();
                in.endTag(m_rowName);
                return false;
            }
            if (in.position() != before + 1 || *before != ' ')
                asWritten = false;
            // Writers put attributes in column order, so the next column is the usual match.
            if (expected < width && in.takeName(m_columns[expected].attribute)) {
                index = expected;
            } else {
                const auto it = m_byAttribute.find(in.name());
                if (it == m_byAttribute.end())
                    decline();
                index = it->second;
                if (index < expected)
                    asWritten = false;  // out of column order
            }
            expected = index + 1;
            if (m_seen[index] == rowNumber)
                decline();
            m_seen[index] = rowNumber;
            storeValue(index, in.attributeValue(m_scratch, asWritten), asWritten);
        }
    }

    // An integer column's value read straight from the text, after its opening quote: digits
    // (a '-' before them) up to the closing quote. False, nothing read, for anything else,
    // which storeValue then takes as it takes every value.
    bool readWrittenInteger(Scanner &in, std::size_t index, bool &asWritten) {
        const RsType type = m_columns[index].field.type;
        if (!rowset::isIntegerType(type))
            return false;
        const char *const start = in.position();
        const std::size_t left = in.left();
        const bool negative = left != 0 && *start == '-';
        const char *const digits = start + (negative ? 1 : 0);
        const std::size_t most = std::min<std::size_t>(left - (negative ? 1 : 0), 19);
        std::int64_t value = 0;
        std::size_t n = 0;
        for (; n < most; ++n) {
            const auto digit = static_cast<unsigned>(digits[n] - '0');
            if (digit > 9)
                break;
            if (n == 18)
                return false;  // a 19th digit may overflow: the general path reads it
            value = value * 10 + static_cast<std::int64_t>(digit);
        }
        // The quote must follow the digits.
        if (n == 0 || n == most || digits[n] != '\'')
            return false;
        value = negative ? -value : value;
        if (!rowset::fitsIntegerType(type, value))
            return false;
        if (digits[0] == '0' && (n > 1 || negative))
            asWritten = false;  // the writer writes no leading zero and no "-0"
        makeCell(index, [value] { return Variant(value); });
        in.advance(static_cast<std::size_t>(digits + n + 1 - start));
        return true;
    }

    // A cell's value made where the cell stands: one made aside and moved in is read back
    // whole while its parts are still on their way to memory, which stalls the copy.
    template <typename Make>
    void makeCell(std::size_t index, const Make &make) {
        Variant *const cell = &m_values[index];
        cell->~Variant();
        try {
            ::new (static_cast<void *>(cell)) Variant(make());
        } catch (...) {
            ::new (static_cast<void *>(cell)) Variant();
            throw;
        }
    }

    void storeValue(std::size_t index, std::string_view text, bool &asWritten) {
        const RsType type = m_columns[index].field.type;
        if (type == RsType::Text) {
            makeCell(index, [&] { return m_texts[index].make(text); });
            return;
        }
        if (rowset::isIntegerType(type) && rowset::readPlainInteger(text, type, m_values[index])) {
            // The writer's spelling: no leading zero, no "-0".
            const std::size_t first = text.front() == '-' ? 1 : 0;
            if ((text[first] == '0' && text.size() > 1))
                asWritten = false;
            return;
        }
        asWritten = false;
        if (!rowset::parseValueInto(type, text, m_values[index]))
            decline();
    }

    std::string m_rowName;
    std::vector<Column> m_columns;
    std::vector<std::string> m_starts;  // per column: " name='", how the writer opens its value
    std::unordered_map<std::string_view, std::size_t> m_byAttribute;
    RecordsetPtr m_recordset;
    std::vector<std::size_t> m_seen;  // the row that last named each column
    std::vector<Variant> m_values;
    std::vector<TextPool> m_texts;  // per column: a kept value holds on to its own column only
    std::string m_scratch;
    bool m_asWritten = true;           // every row so far as the writer writes it
    const char *m_firstRow = nullptr;  // where the first row starts
    std::size_t m_writtenRows = 0;     // rows (with the break after them) known to be as written
};

RecordsetPtr readReply(std::string_view xml, PageReleaser *releaser = nullptr) {
    Scanner in(xml);
    in.skipSpace();
    if (in.peek() != '<')
        decline();
    in.advance();
    Node root;
    if (readStartTag(in, root))
        decline();  // no schema, no data
    const Names names = resolveNames(root);
    const Node *schema = nullptr;
    RecordsetPtr recordset;
    std::optional<RowReader> reader;  // kept to write back what its rows released
    // The root's children: the first schema must come before the first data element; every
    // other element is kept in the header tree, as the tree reader sees it.
    try {
        while (true) {
            in.skipSpace();
            if (in.peek() != '<')
                decline();
            if (in.peekAt(1) == '/') {
                in.endTag(root.name);
                break;
            }
            in.advance();
            Node &child = root.children.emplace_back();
            const bool closed = readStartTag(in, child);
            if (child.name == names.data && !recordset) {
                schema = root.child(names.schema);
                if (!schema)
                    decline();
                reader.emplace(names, readSchema(*schema, names));
                recordset = reader->read(in, child.name, closed, xml.data() + xml.size(), releaser);
                root.children.pop_back();
                continue;
            }
            if (child.name == names.data)
                decline();  // a second data element: the tree reader skips it, not cheaply here
            if (!closed)
                readContent(in, child, 2);
        }
        in.skipSpace();
        if (!in.atEnd() || !recordset)
            decline();
    } catch (...) {
        // Whatever the reason, the text goes back as it was before the tree reader sees it.
        if (reader && releaser)
            reader->writeBack(*releaser);
        throw;
    }
    return recordset;
}

}  // namespace

RecordsetPtr readRowsetXmlOnePass(std::string_view xml) {
    try {
        return readReply(xml);
    } catch (const Decline &) {
    } catch (const std::exception &) {
        // Out of memory and the like: the tree reader says why.
    }
    return nullptr;
}

RecordsetPtr readRowsetXmlOnePassInPlace(std::string &buffer, std::size_t releaseStep) {
    try {
        PageReleaser releaser(releaseStep);
        return readReply(buffer, &releaser);
    } catch (const Decline &) {
    } catch (const std::exception &) {
        // Out of memory and the like: the tree reader says why.
    }
    return nullptr;
}
