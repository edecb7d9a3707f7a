// Parsing of ADO filter criteria into a FilterNode tree with resolved columns.
#include <algorithm>
#include <tuple>

#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/data/MessageText.h"
#include "platform/data/OleDate.h"
#include "platform/data/RecordsetFilter.h"
#include "platform/data/RecordsetStore.h"
#include "platform/data/ShownText.h"
#include "platform/data/TextScan.h"

namespace {

// 1-based position in characters (UTF-8 lead bytes) of a byte offset.
std::size_t characterPosition(std::string_view text, std::size_t offset) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. In "字=1" the = is at
    // byte offset 3; one lead byte precedes it, so the position is 2.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++chars;
    return chars + 1;
}

// Limits the criteria quoted in an error to 80 bytes plus an ellipsis, without splitting a
// character.
std::string shortened(std::string_view text) {
    constexpr std::size_t kMax = 80;
    if (text.size() <= kMax)
        return std::string(text);
    std::size_t cut = kMax;
    // text[cut] is the first byte dropped, so it must begin a character. If a three-byte character
    // starts at offset 79, byte 80 is a continuation byte and the cut moves back to 79.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "…";
}

// Recursive descent over the criteria with one cursor, m_pos. parseOr calls parseAnd, which calls
// parsePrimary, which reads a comparison or goes back to parseOr for a parenthesis. AND therefore
// binds tighter: `a = 1 OR b = 2 AND c = 3` becomes Or(a = 1, And(b = 2, c = 3)). Faults leave
// through fail, which throws, so no partial tree is returned.
class Parser {
public:
    // Keeps a view and a reference, so the text and the store must outlive the parser.
    Parser(std::string_view text, const RecordsetStore &store) : m_text(text), m_store(store) {}

    FilterNode parse() {
        FilterNode root = parseOr(0);
        skipBlanks();
        // parseOr stops at the first thing it cannot use, so text left over is a fault: `a = 1 b =
        // 2` stops at b.
        if (m_pos < m_text.size()) {
            if (m_text[m_pos] == ')')
                fail(m_pos, shown::translate("RecordsetFilter", "多余的右括号"));
            fail(m_pos, shown::translate("RecordsetFilter", "此处应为 AND 或 OR"));
        }
        return root;
    }

private:
    // `what` follows the position without a space, which is why some of the messages start with 的
    // and read on from it. The offset is in bytes and is turned into characters here.
    [[noreturn]] void fail(std::size_t offset, const std::string &what) const {
        throw EDatabaseError(formatText(
            shown::translate("RecordsetFilter", "筛选条件 \"%1\" 有误：第 %2 个字符处%3"),
            {shortened(m_text), std::to_string(characterPosition(m_text, offset)), what}));
    }

    void skipBlanks() {
        while (m_pos < m_text.size() && isScanBlank(m_text[m_pos]))
            ++m_pos;
    }

    // A keyword at the cursor, as a whole word.
    bool atKeyword(std::string_view word) const {
        if (!startsWithIgnoringAsciiCase(m_text.substr(m_pos), word))
            return false;
        const std::size_t after = m_pos + word.size();
        // The next character decides: in ORDER the D after OR continues the word, so it is not the
        // keyword.
        return after >= m_text.size() || !isCriteriaNameChar(m_text[after]);
    }

    FilterNode parseOr(int depth) {
        FilterNode first = parseAnd(depth);
        skipBlanks();
        // A single operand is returned as it is, so redundant parentheses add no level to the
        // tree.
        if (!atKeyword("OR"))
            return first;
        FilterNode node;
        node.kind = FilterNode::Kind::Or;
        node.children.push_back(std::move(first));
        // Operands at the same level go into one node: `a OR b OR c` gives three children and
        // depth 2 instead of a chain, which keeps the evaluation buffers few.
        while (atKeyword("OR")) {
            m_pos += 2;
            node.children.push_back(parseAnd(depth));
            skipBlanks();
        }
        return node;
    }

    FilterNode parseAnd(int depth) {
        FilterNode first = parsePrimary(depth);
        skipBlanks();
        if (!atKeyword("AND"))
            return first;
        FilterNode node;
        node.kind = FilterNode::Kind::And;
        node.children.push_back(std::move(first));
        while (atKeyword("AND")) {
            m_pos += 3;
            node.children.push_back(parsePrimary(depth));
            skipBlanks();
        }
        return node;
    }

    // `depth` counts open parentheses only. Limiting it bounds the recursion here and in
    // evaluation: each level adds at most an Or and an And, so the tree has at most 2 * 65 + 1 =
    // 131 levels.
    FilterNode parsePrimary(int depth) {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == '(') {
            // The outermost parenthesis makes 1, so 64 nested ones pass and the 65th is refused.
            if (depth + 1 > RecordsetFilter::kMaxNesting)
                fail(m_pos, formatText(shown::translate("RecordsetFilter", "括号嵌套超过 %1 层"),
                                       {std::to_string(RecordsetFilter::kMaxNesting)}));
            // Remembered so that a missing right parenthesis is reported where the left one
            // stands, not at the end of the text.
            const std::size_t open = m_pos++;
            FilterNode inner = parseOr(depth + 1);
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != ')') {
                if (m_pos >= m_text.size())
                    fail(open, shown::translate("RecordsetFilter", "的左括号缺少对应的右括号"));
                fail(m_pos, shown::translate("RecordsetFilter", "此处应为 AND、OR 或右括号"));
            }
            ++m_pos;
            return inner;
        }
        return parseComparison();
    }

    // Reads name, operator and value, and keeps the start of each, because some faults show only
    // after the cursor has moved on. The name is resolved to a column number here, so evaluation
    // does no lookup by name.
    FilterNode parseComparison() {
        FilterNode node;
        const std::size_t nameAt = m_pos;
        const std::string name = parseFieldName();
        node.column = m_store.fieldIndex(name);
        if (node.column < 0)
            fail(nameAt, formatText(shown::translate("RecordsetFilter", "的字段 %1 不存在"),
                                    {quoted(name)}));
        skipBlanks();
        const std::size_t opAt = m_pos;
        node.op = parseOperator();
        skipBlanks();
        const std::size_t valueAt = m_pos;
        node.literal = parseLiteral();
        // cellMatches treats an operator other than = as <> when the literal is NULL, so the
        // others must be stopped here.
        if (node.literal.kind == FilterLiteral::Kind::Null && node.op != CompareOp::Eq &&
            node.op != CompareOp::Ne)
            fail(opAt, shown::translate("RecordsetFilter", "只能用 = 或 <> 与 NULL 比较"));
        if (node.op == CompareOp::Like) {
            // splitPattern works on literal.text, which numbers, dates and booleans leave empty.
            if (node.literal.kind != FilterLiteral::Kind::Text)
                fail(valueAt, shown::translate("RecordsetFilter", "LIKE 后应为文本值"));
            splitPattern(node);
        }
        return node;
    }

    std::string parseFieldName() {
        const std::size_t start = m_pos;
        std::string_view name;
        if (!scanCriteriaName(m_text, m_pos, name))
            fail(start, shown::translate("RecordsetFilter", "的 [ 缺少对应的 ]"));
        if (name.empty())
            fail(start, shown::translate("RecordsetFilter", "缺少字段名"));
        return std::string(name);
    }

    CompareOp parseOperator() {
        const std::string_view rest = m_text.substr(m_pos);
        struct Symbol {
            std::string_view text;
            CompareOp op;
        };
        // Two-character symbols come first; otherwise `<=` would be taken as `<` and the = left in
        // front of the value.
        static constexpr Symbol kSymbols[] = {
            {"<=", CompareOp::Le}, {">=", CompareOp::Ge}, {"<>", CompareOp::Ne},
            {"<", CompareOp::Lt},  {">", CompareOp::Gt},  {"=", CompareOp::Eq},
        };
        for (const Symbol &s : kSymbols) {
            if (rest.substr(0, s.text.size()) == s.text) {
                m_pos += s.text.size();
                return s.op;
            }
        }
        if (atKeyword("LIKE")) {
            m_pos += 4;
            return CompareOp::Like;
        }
        fail(m_pos,
             shown::translate("RecordsetFilter", "缺少比较运算符（=、<>、<、>、<=、>= 或 LIKE）"));
    }

    // The first character picks the form: quote, #, sign, point or digit, and otherwise one of the
    // three words. On success the cursor stands just after the value.
    FilterLiteral parseLiteral() {
        FilterLiteral lit;
        if (m_pos >= m_text.size())
            fail(m_pos, shown::translate("RecordsetFilter", "缺少比较值"));
        const char c = m_text[m_pos];
        const std::size_t start = m_pos;
        if (c == '\'') {
            lit.kind = FilterLiteral::Kind::Text;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(start, shown::translate("RecordsetFilter", "的文本缺少结尾的单引号"));
                if (m_text[m_pos] == '\'') {
                    // A doubled quote stands for one quote and does not end the text: 'it''s'
                    // gives it's. The look ahead is bounded, so a quote at the very end closes the
                    // text.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                        lit.text.push_back('\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                lit.text.push_back(m_text[m_pos++]);
            }
            // Done after the whole text is read, since the other readings depend on all of it.
            readTextForms(lit);
            return lit;
        }
        if (c == '#') {
            const std::size_t close = m_text.find('#', m_pos + 1);
            if (close == std::string_view::npos)
                fail(start, shown::translate("RecordsetFilter", "的日期缺少结尾的 #"));
            const std::string_view body = m_text.substr(m_pos + 1, close - m_pos - 1);
            const auto date = parseOleDate(body);
            // The fault is placed one past the #, on the date itself.
            if (!date)
                fail(start + 1,
                     formatText(shown::translate(
                                    "RecordsetFilter",
                                    "的日期 %1 无效（应为 yyyy-mm-dd 或 yyyy-mm-dd hh:mm:ss）"),
                                {quoted(body)}));
            lit.kind = FilterLiteral::Kind::Date;
            lit.number = *date;
            m_pos = close + 1;
            return lit;
        }
        if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
            std::size_t end = m_pos + 1;
            // Takes the whole run of name characters, points and exponent signs before reading it,
            // so a malformed number is reported in full and not split into a number and a stray
            // word. In 1e-5 the - follows an e and stays in the token.
            while (end < m_text.size()) {
                const char d = m_text[end];
                const bool exponentSign =
                    (d == '-' || d == '+') && (m_text[end - 1] == 'e' || m_text[end - 1] == 'E');
                if (!(isCriteriaNameChar(d) || d == '.' || exponentSign))
                    break;
                ++end;
            }
            const std::string_view token = m_text.substr(m_pos, end - m_pos);
            bool isInteger = false;
            if (!readDecimalNumber(token, isInteger, lit.integer, lit.number))
                fail(start, formatText(shown::translate("RecordsetFilter", "的数值 %1 无效"),
                                       {quoted(token)}));
            lit.kind = isInteger ? FilterLiteral::Kind::Integer : FilterLiteral::Kind::Float;
            m_pos = end;
            return lit;
        }
        for (const auto &[word, kind, value] :
             {std::tuple{"TRUE", FilterLiteral::Kind::Boolean, true},
              std::tuple{"FALSE", FilterLiteral::Kind::Boolean, false},
              std::tuple{"NULL", FilterLiteral::Kind::Null, false}}) {
            if (atKeyword(word)) {
                lit.kind = kind;
                lit.boolean = value;
                m_pos += std::string_view(word).size();
                return lit;
            }
        }
        // Reached by a bare word, such as a text value without quotes.
        fail(start, shown::translate("RecordsetFilter", "缺少比较值（数值、'文本' 或 #日期#）"));
    }

    // Works out each other reading on its own, so a text may have several and the cell's type
    // picks one later. Blanks around a number are ignored, but the boolean words must be the
    // entire text: ' true' is not a boolean.
    static void readTextForms(FilterLiteral &lit) {
        lit.textIsNumber = readDecimalNumber(trimScanBlanks(lit.text), lit.textIsInteger,
                                             lit.textInteger, lit.textNumber);
        if (const auto date = parseOleDate(lit.text)) {
            lit.textIsDate = true;
            lit.textDate = *date;
        }
        if (equalsIgnoringAsciiCase(lit.text, "true") ||
            equalsIgnoringAsciiCase(lit.text, "false")) {
            lit.textIsBoolean = true;
            lit.textBoolean = equalsIgnoringAsciiCase(lit.text, "true");
        }
    }

    // Cuts the pattern into lower-case pieces for likeMatches. 'A*b%' gives the segments "a" and
    // "b", anchored at the start but not at the end.
    static void splitPattern(FilterNode &node) {
        const std::string &p = node.literal.text;
        const auto wild = [](char ch) { return ch == '*' || ch == '%'; };
        node.anchoredStart = p.empty() || !wild(p.front());
        node.anchoredEnd = p.empty() || !wild(p.back());
        std::string segment;
        for (const char ch : p) {
            if (wild(ch)) {
                // Neighbouring wildcards leave nothing between them, so 'a**b' gives the same two
                // segments as 'a*b'.
                if (!segment.empty())
                    node.segments.push_back(std::move(segment));
                // A moved-from string has an unspecified value, so it is emptied before the next
                // piece.
                segment.clear();
            } else {
                // findFolded folds only the cell's text and would miss a capital letter kept here.
                segment.push_back(asciiLower(ch));
            }
        }
        // Keeps at least one segment. '*' alone gives one empty, unanchored segment that matches
        // any text; an empty pattern gives one anchored at both ends.
        if (!segment.empty() || node.segments.empty())
            node.segments.push_back(std::move(segment));
    }

    std::string_view m_text;
    const RecordsetStore &m_store;
    std::size_t m_pos = 0;
};

// A comparison counts 1 and a parent one more than its deepest child: `a = 1 AND (b = 2 OR c = 3)`
// gives 3.
int treeDepth(const FilterNode &node) {
    int deepest = 0;
    for (const FilterNode &child : node.children)
        deepest = std::max(deepest, treeDepth(child));
    return deepest + 1;
}

}  // namespace

// The finished filter does not refer to `criteria`, since the nodes own their strings. A fault
// throws out of parse, and the unfinished filter is released by its unique_ptr.
std::unique_ptr<RecordsetFilter> RecordsetFilter::compile(std::string_view criteria,
                                                          const RecordsetStore &store) {
    if (trimScanBlanks(criteria).empty())
        return nullptr;
    auto filter = std::make_unique<RecordsetFilter>();
    filter->m_root = Parser(criteria, store).parse();
    // Has to match the stored tree, because select sizes its flag buffers from it; a smaller value
    // would let evalNode write past their end.
    filter->m_depth = treeDepth(filter->m_root);
    return filter;
}
