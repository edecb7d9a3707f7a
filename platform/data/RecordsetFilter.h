#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RecordsetStore;

enum class CompareOp : std::uint8_t { Eq, Ne, Lt, Gt, Le, Ge, Like };

// The value side of one comparison, with its other readings worked out once: a text literal
// compared with a number column is read as a number, with a date column as a date.
struct FilterLiteral {
    enum class Kind : std::uint8_t { Null, Integer, Float, Text, Date, Boolean };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double number = 0.0;  // Float, Date, and Integer as a double
    bool boolean = false;
    std::string text;
    bool textIsInteger = false;
    bool textIsNumber = false;
    bool textIsDate = false;
    bool textIsBoolean = false;
    std::int64_t textInteger = 0;
    double textNumber = 0.0;  // also set for an integer text
    double textDate = 0.0;
    bool textBoolean = false;
};

struct FilterNode {
    enum class Kind : std::uint8_t { And, Or, Compare };
    Kind kind = Kind::Compare;
    CompareOp op = CompareOp::Eq;
    int column = -1;
    FilterLiteral literal;
    // LIKE: the pattern split at its wildcards; anchored ends have no wildcard there.
    std::vector<std::string> segments;
    bool anchoredStart = true;
    bool anchoredEnd = true;
    std::vector<FilterNode> children;  // And, Or
};

// ADO filter criteria compiled against one recordset's fields.
class RecordsetFilter {
public:
    static constexpr int kMaxNesting = 64;

    // Raises EDatabaseError naming the fault and its character position. Empty or blank
    // criteria give nullptr: no filter.
    static std::unique_ptr<RecordsetFilter> compile(std::string_view criteria,
                                                    const RecordsetStore &store);

    // Appends to `out` the live rows of [first, last) that pass, in row order.
    void select(const RecordsetStore &store, std::uint32_t first, std::uint32_t last,
                std::vector<std::uint32_t> &out) const;

private:
    FilterNode m_root;
    int m_depth = 1;  // levels of the tree, for the evaluation buffers
};
