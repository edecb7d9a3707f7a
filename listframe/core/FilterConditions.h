#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/data/DataSet.h"
#include "qvcore_export.h"

// The condition filter's rules, free of widgets. A condition compares a record's field text F
// with a row's value V under an operator code (TFilterOp, as decimal text): the text operators
// are exact and case-sensitive, greater and less compare numbers; any other code, the empty
// operator 99 included, holds for every record. Both texts are trimmed first; for dates every
// "-" is removed, so "2026-12-22" compares as the number 20261222 (a date with a time of day is
// then no number and never compares).
enum class TFilterOp : int {
    Equal = 0,        // F equals V
    NotEqual = 1,     // F differs from V
    BeginsWith = 2,   // F begins with V
    EndsWith = 3,     // F ends with V
    Contains = 4,     // F contains V
    NotContains = 5,  // F does not contain V
    Greater = 6,      // F greater than V
    Less = 7,         // F less than V
    None = 99,        // the empty operator
};

// Which field types an operator is offered for.
enum class TFilterOperand { Any, Text, Ordered };

struct TFilterOperator {
    TFilterOp op;
    const char *caption;  // as the condition dialog offers it
    TFilterOperand operand;
};

// Every operator but the empty one, in the order the condition dialog lists them.
inline constexpr TFilterOperator kFilterOperators[] = {
    {TFilterOp::Equal, "等于", TFilterOperand::Any},
    {TFilterOp::NotEqual, "不等于", TFilterOperand::Any},
    {TFilterOp::BeginsWith, "开头是", TFilterOperand::Text},
    {TFilterOp::EndsWith, "结尾是", TFilterOperand::Text},
    {TFilterOp::Contains, "包含", TFilterOperand::Text},
    {TFilterOp::NotContains, "不包含", TFilterOperand::Text},
    {TFilterOp::Greater, "大于", TFilterOperand::Ordered},
    {TFilterOp::Less, "小于", TFilterOperand::Ordered},
};

// The code a condition row carries for `op`: "0" to "7", "99" for none.
inline std::string filterOpCode(TFilterOp op) {
    return std::to_string(static_cast<int>(op));
}

// The type word the dialog offers for a column: "number", "date" or "string". A column with a
// pick list is matched through its captions, so only a date keeps its own type.
QV_CORE_EXPORT std::string filterFieldType(TFieldType type, bool hasPickList);

// A number as the module writes and the number edit shows it: optional sign, digits with or
// without "," groups, "." decimals, an optional exponent. No blanks inside.
QV_CORE_EXPORT bool parseFilterNumber(std::string_view text, double &value);

QV_CORE_EXPORT bool MatchCondition(std::string_view value, std::string_view fieldText,
                                   std::string_view opCode, bool isDate);

// The keys whose captions satisfy the condition, in list order (captions[i] pairs with
// keys[i]; a caption without a key contributes nothing).
QV_CORE_EXPORT std::vector<std::string> matchingPickListKeys(
    const std::vector<std::string> &captions, const std::vector<std::string> &keys,
    std::string_view value, std::string_view opCode);

// The same keys, each followed by ";".
QV_CORE_EXPORT std::string MatchPickListKeys(const std::vector<std::string> &captions,
                                             const std::vector<std::string> &keys,
                                             std::string_view value, std::string_view opCode);

// One condition row, prepared once per filter pass.
struct TFilterRowSpec {
    int field = -1;  // the dataset field the row reads; -1: the row holds for every record
    std::string value;
    std::string opCode;
    bool isDate = false;
    // A lookup column's row: a record holds when its field text is one of the keys whose
    // caption satisfied the row (value and isDate then serve only to find them).
    bool lookup = false;
    std::vector<std::string> matchedKeys;
};

// The rows of one pass, ready to test records: values trimmed and numbers read once, lookup
// keys in a hash set, field texts read without copying where the field holds text.
class QV_CORE_EXPORT TConditionFilter {
public:
    explicit TConditionFilter(std::vector<TFilterRowSpec> rows);
    TConditionFilter(const TConditionFilter &) = delete;
    TConditionFilter &operator=(const TConditionFilter &) = delete;

    // Whether the dataset's current record satisfies every row; stops at the first that fails.
    // A filter serves one dataset: it learns the field types at the first record.
    bool accepts(const TDataSet &data) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct Row {
        int field = -1;
        TFilterOp op = TFilterOp::None;
        bool isDate = false;
        bool lookup = false;
        std::string value;  // trimmed, dashes removed for dates
        bool valueIsNumber = false;
        double number = 0;
        // Whether the field holds plain numbers: learnt from the dataset at the first record.
        mutable int numberField = -1;
        std::unordered_set<std::string, Hash, std::equal_to<>> keys;
    };
    bool rowAccepts(const Row &row, std::string_view fieldText) const;
    // For greater and less on a number field: the order of the cell's value against the
    // row's, or 0 when only the cell's text can tell.
    static int compareNumberCell(const Row &row, const Variant &cell);

    std::vector<Row> m_rows;
    mutable std::string m_text;  // reused for fields that are no text
    mutable std::string m_undashed;
};

// Removes from `data` every record the filter rejects, walking back from the last record, as
// the list's filter command does. `progress` (when set) hears (records examined, records at
// the start) now and then and at the end. Returns the number of records deleted; an error of
// the dataset propagates, and what was deleted before it stays deleted.
QV_CORE_EXPORT std::int64_t runFilterPass(
    TDataSet &data, const TConditionFilter &filter,
    const std::function<void(std::int64_t, std::int64_t)> &progress = {});
