#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qvcore_export.h"

enum class VarType : std::uint8_t { Empty, Null, Boolean, Integer, Float, Text, Date, Array };

// The platform's variant value: Empty, Null, Boolean, 64-bit integer, float, UTF-8 text,
// date (OLE Automation double: days since 1899-12-30, the fraction is the time of day) and
// 0-based arrays of variants.
//
// 16 bytes: texts and arrays are immutable, reference-counted payloads, so a copy is cheap and
// a recordset of a million rows stays compact. Copies may move between threads; one value is
// not written from two threads at once.
class QV_CORE_EXPORT Variant {
public:
    Variant() noexcept = default;  // Empty
    // The values without a payload are made inline: readers make one per cell.
    Variant(bool value) noexcept {
        m_u.v.type = VarType::Boolean;
        m_u.v.b = value;
    }
    Variant(int value) noexcept : Variant(static_cast<std::int64_t>(value)) {}
    Variant(std::int64_t value) noexcept {
        m_u.v.type = VarType::Integer;
        m_u.v.i = value;
    }
    Variant(long long value) noexcept : Variant(static_cast<std::int64_t>(value)) {}
    Variant(double value) noexcept {
        m_u.v.type = VarType::Float;
        m_u.v.d = value;
    }
    Variant(const char *text);
    Variant(std::string_view text);
    Variant(const std::string &text);
    // A long text (4 KiB and more) keeps the string itself instead of a copy.
    Variant(std::string &&text);
    Variant(const Variant &other) noexcept;
    // Moves and destruction are inline: readers and recordsets do them per cell, and most
    // cells hold no payload.
    Variant(Variant &&other) noexcept : m_u(other.m_u) { other.m_u.v = Boxed{}; }
    Variant &operator=(const Variant &other) noexcept;
    Variant &operator=(Variant &&other) noexcept {
        if (this != &other) {
            if (holdsPayload())
                release();
            m_u = other.m_u;
            other.m_u.v = Boxed{};
        }
        return *this;
    }
    ~Variant() {
        if (holdsPayload())
            release();
    }

    static Variant null() noexcept {
        Variant v;
        v.m_u.v.type = VarType::Null;
        return v;
    }
    static Variant fromDate(double oleDate) noexcept {
        Variant v;
        v.m_u.v.type = VarType::Date;
        v.m_u.v.d = oleDate;
        return v;
    }
    static Variant array(std::vector<Variant> elements);

    VarType type() const noexcept { return m_u.v.type; }
    bool isEmpty() const noexcept { return type() == VarType::Empty; }
    bool isNull() const noexcept { return type() == VarType::Null; }
    // Empty or Null: VarIsNull/VarIsEmpty together, what "no value" means to callers.
    bool isNullOrEmpty() const noexcept { return type() <= VarType::Null; }
    bool isArray() const noexcept { return type() == VarType::Array; }
    bool isNumeric() const noexcept {
        return type() == VarType::Integer || type() == VarType::Float;
    }

    // Conversions follow the VCL's variant rules; a value that cannot be converted raises
    // EVariantError naming the value and the target type.
    // toInt: integers as they are; floats rounded half to even (banker's rounding, as the VCL);
    //   Boolean True is -1, False 0; text parsed as a decimal integer (blanks around allowed),
    //   else as a float then rounded; dates as their float; Empty 0; Null and arrays raise.
    // toFloat: numbers and dates as they are; text in "." notation; Boolean -1/0; Empty 0;
    //   Null and arrays raise.
    // toString: integers in decimal; floats in general format with up to 15 significant digits
    //   and "." as the decimal point; dates "yyyy-MM-dd" with " hh:mm:ss" when the time of day
    //   is not 0; Booleans "True"/"False"; Empty and Null the empty text; arrays raise.
    // toDate: dates and numbers as the OLE double; text "yyyy-MM-dd[ hh:mm:ss]"; Empty 0;
    //   else raise.
    // toBool: Boolean; numbers != 0; text "true"/"false" any case or a number; Empty False;
    //   else raise.
    std::int64_t toInt() const;
    double toFloat() const;
    std::string toString() const;
    // toString() that leaves the value Empty: a text this value alone holds as the string it
    // was made from is moved out, not copied.
    std::string takeString();
    double toDate() const;
    bool toBool() const;

    // Direct access, valid only for the matching type.
    bool asBoolUnchecked() const noexcept { return m_u.v.b; }
    std::int64_t asIntUnchecked() const noexcept { return m_u.v.i; }
    double asDoubleUnchecked() const noexcept { return m_u.v.d; }  // Float and Date
    std::string_view textView() const noexcept;                    // Text; empty otherwise

    // Arrays (0-based). size() is 0 for a non-array.
    std::size_t size() const noexcept;
    const Variant &operator[](std::size_t index) const;  // raises EVariantError when out of range
    const std::vector<Variant> &elements() const;        // raises EVariantError for a non-array

    // Equality for TVariantList.IndexOf and Locate: numbers (integer, float) compare by value
    // across the two types; dates compare with dates and with numbers by value; texts exactly;
    // Booleans with Booleans; Null equals Null, Empty equals Empty; arrays element by element.
    bool operator==(const Variant &other) const noexcept;
    bool operator!=(const Variant &other) const noexcept { return !(*this == other); }

    // Consistent with operator==: equal values have equal hashes.
    std::size_t hash() const noexcept;

    // For messages: a short description such as `'abc'（文本）` or `12.5（浮点数）`.
    std::string describe() const;

    struct Payload;  // reference-counted text or array; defined in Variant.cpp

private:
    friend class TextPool;
    bool holdsPayload() const noexcept {
        return (type() == VarType::Text && m_u.v.inlineLength == 0) || type() == VarType::Array;
    }
    void release() noexcept;
    void retain() const noexcept;

    // Texts of up to kInlineText bytes live inside the value itself, so the short codes and
    // names that fill most cells cost no allocation. Both layouts begin with the same two
    // members, which may be read through either.
    static constexpr std::size_t kInlineText = 14;
    struct Boxed {
        VarType type;
        std::uint8_t inlineLength;  // 0: not inline
        // A text packed into a shared block (TextPool): where it stands in the block.
        std::uint16_t blockLength = 0;
        std::uint32_t blockOffset = 0;
        union {
            bool b;
            std::int64_t i = 0;
            double d;
            Payload *p;
        };
    };
    struct Inline {
        VarType type;
        std::uint8_t inlineLength;  // length + 1
        char chars[kInlineText];
    };
    union Storage {
        Boxed v = {};
        Inline s;
    };
    Storage m_u;
};

static_assert(sizeof(Variant) == 16);

struct VariantHash {
    std::size_t operator()(const Variant &v) const noexcept { return v.hash(); }
};

// Textual names of the types, for messages ("integer", "text", ...).
QV_CORE_EXPORT const char *varTypeName(VarType type) noexcept;
