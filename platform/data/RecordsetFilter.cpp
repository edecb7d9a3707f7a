// Evaluation of compiled filter criteria, a block of rows at a time: each comparison runs as
// a tight loop over its column, and AND/OR combine the blocks' match flags.
#include "platform/data/RecordsetFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/data/AsciiFold.h"
#include "platform/data/OleDate.h"
#include "platform/data/RecordsetStore.h"
#include "platform/data/TextScan.h"
#include "platform/data/Variant.h"

namespace {

// Rows per block. It is both the most rows evalNode takes at once and the stride between flag
// buffers, so a larger count would run into the next buffer.
constexpr std::uint32_t kBlock = 1024;
constexpr int kUnordered = 2;  // the cell and the value cannot be compared: no operator holds

// Gives -1, 0 or 1 using only < and ==. When none of the three tests holds, as with a NaN on
// either side, the result is kUnordered.
template <typename T>
int threeWay(T a, T b) {
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return a == b ? 0 : kUnordered;  // NaN
}

// Turns a comparison result into the operator's answer. kUnordered has to be caught first: its
// value 2 would otherwise satisfy Ne, Gt and Ge.
bool apply(CompareOp op, int cmp) {
    if (cmp == kUnordered)
        return false;
    switch (op) {
        case CompareOp::Eq:
            return cmp == 0;
        case CompareOp::Ne:
            return cmp != 0;
        case CompareOp::Lt:
            return cmp < 0;
        case CompareOp::Gt:
            return cmp > 0;
        case CompareOp::Le:
            return cmp <= 0;
        case CompareOp::Ge:
            return cmp >= 0;
        // LIKE has no ordering to test; cellMatches sends it to likeMatches before it gets here.
        case CompareOp::Like:
            return false;
    }
    return false;
}

// Cell texts are read as numbers with blanks (spaces only) around allowed.
bool readNumber(std::string_view s, bool &isInteger, std::int64_t &integer, double &number) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return readDecimalNumber(s, isInteger, integer, number);
}

// Each side is an integer or a double, as its flag says, and the other slot is ignored. Two
// integers compare exactly in 64 bits. As doubles, 9007199254740993 and 9007199254740992 would
// come out equal, so the conversion is left to mixed pairs.
int compareNumbers(bool aInt, std::int64_t ai, double ad, bool bInt, std::int64_t bi, double bd) {
    if (aInt && bInt)
        return threeWay(ai, bi);
    return threeWay(aInt ? static_cast<double>(ai) : ad, bInt ? static_cast<double>(bi) : bd);
}

// A number cell against the literal. A text literal counts when it reads as a number.
int compareNumberCell(bool isInt, std::int64_t i, double d, const FilterLiteral &lit) {
    switch (lit.kind) {
        case FilterLiteral::Kind::Integer:
            return compareNumbers(isInt, i, d, true, lit.integer, 0);
        case FilterLiteral::Kind::Float:
        case FilterLiteral::Kind::Date:
            return compareNumbers(isInt, i, d, false, 0, lit.number);
        case FilterLiteral::Kind::Text:
            // Without this test textNumber would still be its default and the cell would be
            // compared with a value the text does not hold.
            if (!lit.textIsNumber)
                return kUnordered;
            return compareNumbers(isInt, i, d, lit.textIsInteger, lit.textInteger, lit.textNumber);
        default:
            return kUnordered;
    }
}

// Texts compare without regard to ASCII case, as ADO filters do. Against a number or a date
// literal a text cell counts when it reads as one.
int compareTextCell(std::string_view text, const FilterLiteral &lit) {
    switch (lit.kind) {
        case FilterLiteral::Kind::Text:
            return compareIgnoringAsciiCase(text, lit.text);
        case FilterLiteral::Kind::Integer:
        case FilterLiteral::Kind::Float: {
            bool isInt = false;
            std::int64_t i = 0;
            double d = 0;
            if (!readNumber(text, isInt, i, d))
                return kUnordered;
            // The text is now a number, so it follows the rules of number cells: "12" against 12.5
            // compares 12.0 with 12.5 and gives -1.
            return compareNumberCell(isInt, i, d, lit);
        }
        case FilterLiteral::Kind::Date: {
            // Parsed again for each cell, unlike the literal, whose date was worked out when the
            // criteria were compiled.
            const auto date = parseOleDate(text);
            return date ? threeWay(*date, lit.number) : kUnordered;
        }
        case FilterLiteral::Kind::Boolean:
            if (equalsIgnoringAsciiCase(text, "true"))
                return lit.boolean ? 0 : 1;
            if (equalsIgnoringAsciiCase(text, "false"))
                return lit.boolean ? 1 : 0;
            return kUnordered;
        case FilterLiteral::Kind::Null:
            return kUnordered;
    }
    return kUnordered;
}

int compareDateCell(double date, const FilterLiteral &lit) {
    switch (lit.kind) {
        case FilterLiteral::Kind::Integer:
            return threeWay(date, static_cast<double>(lit.integer));
        case FilterLiteral::Kind::Float:
        case FilterLiteral::Kind::Date:
            return threeWay(date, lit.number);
        case FilterLiteral::Kind::Text:
            // The date reading wins over the number reading when a text has both. A plain number
            // is compared with the cell's own date number.
            if (lit.textIsDate)
                return threeWay(date, lit.textDate);
            if (lit.textIsNumber)
                return threeWay(date, lit.textNumber);
            return kUnordered;
        default:
            return kUnordered;
    }
}

// Booleans only tell equal from different; a number counts as True when it is not 0.
int compareBoolCell(bool value, const FilterLiteral &lit) {
    bool other;
    switch (lit.kind) {
        case FilterLiteral::Kind::Boolean:
            other = lit.boolean;
            break;
        case FilterLiteral::Kind::Integer:
            other = lit.integer != 0;
            break;
        case FilterLiteral::Kind::Float:
            other = lit.number != 0.0;
            break;
        case FilterLiteral::Kind::Text:
            if (lit.textIsBoolean)
                other = lit.textBoolean;
            else if (lit.textIsNumber)
                other = lit.textNumber != 0.0;
            else
                return kUnordered;
            break;
        default:
            return kUnordered;
    }
    return value == other ? 0 : 1;
}

// Finds `folded` in `text` at or after `from` and moves `from` just past the match; on failure
// `from` is unchanged. `folded` must already be in ASCII lower case, because only the text side is
// folded here. An empty segment matches without moving.
bool findFolded(std::string_view text, std::size_t &from, std::string_view folded) {
    if (folded.empty())
        return true;
    if (text.size() < folded.size())
        return false;
    // Written as a sum so that nothing is subtracted from an unsigned size. With 5 bytes of text
    // and a segment of 2, the last start tried is 3.
    for (std::size_t i = from; i + folded.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < folded.size() && asciiLower(text[i + k]) == folded[k])
            ++k;
        if (k == folded.size()) {
            from = i + folded.size();
            return true;
        }
    }
    return false;
}

// Matches the fixed ends first, then looks for the remaining segments from left to right in what
// is left between them. Taking the earliest place for each segment is enough, since that leaves
// the most text for those after it. splitPattern guarantees at least one segment, so seg[0] can be
// read.
bool likeMatches(std::string_view text, const FilterNode &n) {
    const auto &seg = n.segments;
    // No wildcard at all: the whole text must equal the segment. An empty pattern comes here too
    // and matches only an empty text.
    if (n.anchoredStart && n.anchoredEnd && seg.size() == 1)
        return equalsIgnoringAsciiCase(text, seg[0]);
    std::size_t lo = 0;
    std::size_t hi = text.size();
    std::size_t first = 0;
    std::size_t last = seg.size();
    if (n.anchoredStart) {
        if (!startsWithIgnoringAsciiCase(text, seg[0]))
            return false;
        lo = seg[0].size();
        first = 1;
    }
    if (n.anchoredEnd && last > first) {
        const std::string &tail = seg[last - 1];
        // The length test keeps head and tail from sharing bytes. For 'a*a' and the text "a", lo
        // is 1 and hi is 1, and 1 < 1 + 1 rejects it. It also keeps hi - tail.size() from wrapping
        // below zero.
        if (hi < lo + tail.size() || !equalsIgnoringAsciiCase(text.substr(hi - tail.size()), tail))
            return false;
        hi -= tail.size();
        --last;
    }
    // For 'ab*c*d' and "abxcyd" the head leaves lo = 2 and the tail hi = 5, so "c" is looked for
    // in "xcy".
    const std::string_view middle = text.substr(lo, hi - lo);
    std::size_t from = 0;
    for (std::size_t i = first; i < last; ++i)
        if (!findFolded(middle, from, seg[i]))
            return false;
    return true;
}

// Decides one cell by its own type, not the column's declared type, so a column may hold mixed
// values. LIKE works on the cell's text form; the other operators go through the compare function
// for that type.
bool cellMatches(const Variant &cell, const FilterNode &n) {
    const FilterLiteral &lit = n.literal;
    // The parser lets only = and <> through with NULL. = wants an empty cell and <> a filled one,
    // so the two sides of this == agree exactly when the row passes.
    if (lit.kind == FilterLiteral::Kind::Null)
        return (n.op == CompareOp::Eq) == cell.isNullOrEmpty();
    switch (cell.type()) {
        case VarType::Integer:
            if (n.op == CompareOp::Like)
                return likeMatches(cell.toString(), n);
            return apply(n.op, compareNumberCell(true, cell.asIntUnchecked(), 0, lit));
        case VarType::Float:
            if (n.op == CompareOp::Like)
                return likeMatches(cell.toString(), n);
            return apply(n.op, compareNumberCell(false, 0, cell.asDoubleUnchecked(), lit));
        case VarType::Text:
            if (n.op == CompareOp::Like)
                return likeMatches(cell.textView(), n);
            return apply(n.op, compareTextCell(cell.textView(), lit));
        case VarType::Date:
            // The finite test comes first so that toString is not called on an infinite or NaN
            // date; such a cell matches no pattern.
            if (n.op == CompareOp::Like)
                return std::isfinite(cell.asDoubleUnchecked()) && likeMatches(cell.toString(), n);
            return apply(n.op, compareDateCell(cell.asDoubleUnchecked(), lit));
        case VarType::Boolean:
            if (n.op == CompareOp::Like)
                return likeMatches(cell.toString(), n);
            return apply(n.op, compareBoolCell(cell.asBoolUnchecked(), lit));
        case VarType::Empty:
        case VarType::Null:
        case VarType::Array:
            return false;  // comparisons with no value are never true
    }
    return false;
}

// The common case, an integer column against an integer, without the general dispatch.
template <CompareOp Op>
void integerLeaf(const Variant *cells, std::uint32_t count, const FilterNode &n,
                 std::uint8_t *out) {
    // Valid only when the literal's kind is Integer, which evalLeaf checks. The operator is a
    // template argument, so it is settled at compile time and not tested for each row.
    const std::int64_t value = n.literal.integer;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Variant &c = cells[i];
        if (c.type() == VarType::Integer) {
            const std::int64_t x = c.asIntUnchecked();
            bool r;
            if constexpr (Op == CompareOp::Eq)
                r = x == value;
            else if constexpr (Op == CompareOp::Ne)
                r = x != value;
            else if constexpr (Op == CompareOp::Lt)
                r = x < value;
            else if constexpr (Op == CompareOp::Gt)
                r = x > value;
            else if constexpr (Op == CompareOp::Le)
                r = x <= value;
            else
                r = x >= value;
            out[i] = r;
        } else {
            // Null, float, text and other cells in the same column still need the general rules.
            out[i] = cellMatches(c, n);
        }
    }
}

// Writes one flag for each of `count` rows starting at stored row `base`; out[0] belongs to row
// `base`, not to row 0.
void evalLeaf(const RecordsetStore &store, const FilterNode &n, std::uint32_t base,
              std::uint32_t count, std::uint8_t *out) {
    const Variant *cells = store.column(n.column).data() + base;
    if (n.literal.kind == FilterLiteral::Kind::Integer) {
        switch (n.op) {
            case CompareOp::Eq:
                return integerLeaf<CompareOp::Eq>(cells, count, n, out);
            case CompareOp::Ne:
                return integerLeaf<CompareOp::Ne>(cells, count, n, out);
            case CompareOp::Lt:
                return integerLeaf<CompareOp::Lt>(cells, count, n, out);
            case CompareOp::Gt:
                return integerLeaf<CompareOp::Gt>(cells, count, n, out);
            case CompareOp::Le:
                return integerLeaf<CompareOp::Le>(cells, count, n, out);
            case CompareOp::Ge:
                return integerLeaf<CompareOp::Ge>(cells, count, n, out);
            // The parser refuses LIKE with a number, so this case just completes the switch; it
            // would fall through to the general loop.
            case CompareOp::Like:
                break;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = cellMatches(cells[i], n);
}

// `out` gets the node's flags; `scratch` has one block per level below it.
void evalNode(const RecordsetStore &store, const FilterNode &n, std::uint32_t base,
              std::uint32_t count, std::uint8_t *out, std::uint8_t *scratch) {
    if (n.kind == FilterNode::Kind::Compare)
        return evalLeaf(store, n, base, count, out);
    const bool isAnd = n.kind == FilterNode::Kind::And;
    // The first child can write straight into `out` and borrow the same scratch, because nothing
    // is kept there yet.
    evalNode(store, n.children[0], base, count, out, scratch);
    for (std::size_t c = 1; c < n.children.size(); ++c) {
        // A later child writes to the first scratch block and may use the blocks after it, so the
        // result gathered in `out` survives. Each child is evaluated for the whole block, even
        // where earlier flags already settle a row.
        evalNode(store, n.children[c], base, count, scratch, scratch + kBlock);
        if (isAnd)
            for (std::uint32_t i = 0; i < count; ++i)
                out[i] &= scratch[i];
        else
            for (std::uint32_t i = 0; i < count; ++i)
                out[i] |= scratch[i];
    }
}

}  // namespace

// Evaluates the tree block by block and adds to `out` without clearing it. An empty range adds
// nothing. The store must have the column layout the filter was compiled against, since nodes hold
// column numbers.
void RecordsetFilter::select(const RecordsetStore &store, std::uint32_t first, std::uint32_t last,
                             std::vector<std::uint32_t> &out) const {
    // One block for the result and one for each level of the tree. `a = 1 AND b = 2` has depth 2
    // and gets 3 blocks: result, scratch for the second comparison, and a spare that its unused
    // scratch pointer can point at.
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(m_depth + 1) * kBlock);
    const std::uint8_t *deleted = store.deletedFlags();
    for (std::uint32_t base = first, count = 0; base < last; base += count) {
        // Rows 0 to 2500 are done as 1024, 1024 and 452. Taking the minimum with last - base also
        // keeps base from passing `last`.
        count = std::min(kBlock, last - base);
        evalNode(store, m_root, base, count, flags.data(), flags.data() + kBlock);
        for (std::uint32_t i = 0; i < count; ++i)
            if (flags[i] && !deleted[base + i])
                out.push_back(base + i);
    }
}
