/*
 * Implements a value that holds a flag, number, date, text or array, with its conversions,
 * comparison, hash and message text. Short texts sit inside the value; longer ones and arrays live
 * in reference-counted payloads. A text payload's size field is either a length or a mark for one
 * of two other layouts: an owned std::string or a slice of a shared block. Copying takes a
 * reference and release() drops it, the last holder freeing the payload in the way it was
 * allocated. Conversions return a result or end in conversionError(), which throws with describe()
 * naming the value.
 */
#include "platform/data/Variant.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"
#include "platform/data/ShownText.h"
#include "platform/data/TextScan.h"
#include "platform/data/VariantPayload.h"

namespace {

using variant_payload::kOwnedString;
using variant_payload::kTextBlock;
using variant_payload::textBytes;
constexpr std::size_t kKeptStringBytes = 4096;

// Told apart by the value's type alone, so release() must cast to this type before deleting, or
// the elements would not be destroyed.
struct ArrayPayload : Variant::Payload {
    std::vector<Variant> elements;
};

// A reply of hundreds of megabytes is kept as the string it arrived in, not copied.
struct StringPayload : Variant::Payload {
    // Here size is a mark and not a length; the length is that of the string itself.
    explicit StringPayload(std::string &&s) : text(std::move(s)) { size = kOwnedString; }
    std::string text;
};

bool ownsString(const Variant::Payload *p) {
    return p->size == kOwnedString;
}

// Header and bytes share one allocation, which is why release() ends it with a destructor call and
// operator delete. The limit keeps a real length from being read as the kTextBlock mark.
Variant::Payload *makeText(std::string_view text) {
    if (text.size() >= kTextBlock)
        throw std::length_error("Variant text too long");
    void *mem = ::operator new(sizeof(Variant::Payload) + text.size() + 1);
    auto *p = new (mem) Variant::Payload;
    p->size = static_cast<std::uint32_t>(text.size());
    if (!text.empty())
        std::memcpy(textBytes(p), text.data(), text.size());
    textBytes(p)[text.size()] = '\0';
    return p;
}

// Before translation: shown through shown::translate("Variant", ...).
const char *typeCaption(VarType type) {
    switch (type) {
        case VarType::Empty:
            return QT_TRANSLATE_NOOP("Variant", "空");
        case VarType::Null:
            return "Null";
        case VarType::Boolean:
            return QT_TRANSLATE_NOOP("Variant", "布尔值");
        case VarType::Integer:
            return QT_TRANSLATE_NOOP("Variant", "整数");
        case VarType::Float:
            return QT_TRANSLATE_NOOP("Variant", "浮点数");
        case VarType::Text:
            return QT_TRANSLATE_NOOP("Variant", "文本");
        case VarType::Date:
            return QT_TRANSLATE_NOOP("Variant", "日期");
        case VarType::Array:
            return QT_TRANSLATE_NOOP("Variant", "数组");
    }
    return "?";
}

[[noreturn]] void conversionError(const Variant &value, VarType target) {
    throw EVariantError(
        formatText(shown::translate("Variant", "无法将 %1 转换为%2"),
                   {value.describe(), shown::translate("Variant", typeCaption(target))}));
}

// The whole trimmed text must be one integer in range: " +42 " gives 42, while "42.0" stops at the
// point and fails, which sends toInt() on to parseFloat().
bool parseInteger(std::string_view s, std::int64_t &out) {
    s = trimScanBlanks(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Decimal notation with "." only: no "inf"/"nan" words, no hexadecimal floats.
bool parseFloat(std::string_view s, double &out) {
    s = trimScanBlanks(s);
    std::string_view body = s;
    if (!body.empty() && (body.front() == '+' || body.front() == '-'))
        body.remove_prefix(1);
    // from_chars would accept the words "inf" and "nan", so the first character after a sign has
    // to be a digit or a point.
    if (body.empty() || !((body.front() >= '0' && body.front() <= '9') || body.front() == '.'))
        return false;
    // from_chars takes a leading '-' but not a '+'.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    // "1.5x" fails because text is left over, "1e400" because it is out of range.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Guards the casts to int64_t, which are undefined for a double out of range. NaN fails both
// comparisons and so does not fit.
bool fitsInt64(double d) {
    // [-2^63, 2^63): the upper bound itself is not representable.
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

// Compares an integer with a double exactly (no rounding of large integers).
bool intEqualsDouble(std::int64_t i, double d) {
    // The double is converted, not the integer: 9007199254740993 would round to 9007199254740992.0
    // and wrongly match it. The range test must come before the cast; it also stops infinities,
    // which pass the trunc test.
    return std::trunc(d) == d && fitsInt64(d) && static_cast<std::int64_t>(d) == i;
}

// Spreads neighbouring inputs over all 64 bits. Each step can be undone, so two different inputs
// never give the same result.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t hashNumber(double d) {
    // Integral values hash as the integer, so 3, 3.0 and the date 3.0 agree; -0.0 is 0.
    if (std::trunc(d) == d && fitsInt64(d))
        return mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(d)));
    // What gets here (fractions, NaN, infinities, values beyond int64_t) equals no Integer, so the
    // bit pattern can serve. Equal doubles have equal bits here, since both zeros took the branch
    // above.
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return mix(bits ^ 0x5bd1e995ULL);
}

// FNV-1a with a final mix. It sees only the bytes, so a text hashes alike whether it is inline, in
// a payload of its own or in a block.
std::uint64_t hashBytes(std::string_view s) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const unsigned char c : s)
        h = (h ^ c) * 0x100000001b3ULL;
    return mix(h);
}

std::string formatFloat(double d) {
    if (std::isnan(d))
        return "NAN";
    if (std::isinf(d))
        return d > 0 ? "INF" : "-INF";
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3". Doubles that differ
    // only further down share a text, so reading it back may give a slightly different number.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s(buf);
    // "1e+20" -> "1E20", "1e-05" -> "1E-5"
    const auto e = s.find('e');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        bool negative = !exp.empty() && exp[0] == '-';
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-'))
            exp.erase(0, 1);
        while (exp.size() > 1 && exp[0] == '0')
            exp.erase(0, 1);
        s = mant + "E" + (negative ? "-" : "") + exp;
    }
    return s;
}

// 2.5 gives 2 and 3.5 gives 4. NaN, infinities and results outside int64_t throw; `v` is passed
// only so that the error can name the original value.
std::int64_t roundHalfEven(const Variant &v, double d) {
    const double r = std::nearbyint(d);  // default rounding mode: half to even
    if (!std::isfinite(r) || !fitsInt64(r))
        conversionError(v, VarType::Integer);
    return static_cast<std::int64_t>(r);
}

}  // namespace

// A null pointer becomes an empty text, not an Empty value.
Variant::Variant(const char *text) : Variant(std::string_view(text ? text : "")) {}

Variant::Variant(const std::string &text) : Variant(std::string_view(text)) {}

Variant::Variant(std::string &&text) {
    // Short texts are copied into the compact form cells use; only a long one is worth the
    // string's own header and spare capacity.
    if (text.size() < kKeptStringBytes) {
        *this = Variant(std::string_view(text));
    } else {
        // The string's buffer moves into the payload. The length limit of makeText() does not
        // apply, because size holds no length here.
        m_u.v.p = new StringPayload(std::move(text));
        m_u.v.type = VarType::Text;
    }
}

Variant::Variant(std::string_view text) {
    if (text.size() <= kInlineText) {
        m_u.s = Inline{};
        m_u.s.type = VarType::Text;
        // The length is stored plus one, because 0 means that the text is in a payload: "abc"
        // stores 4 and the empty text 1.
        m_u.s.inlineLength = static_cast<std::uint8_t>(text.size() + 1);
        if (!text.empty())
            std::memcpy(m_u.s.chars, text.data(), text.size());
    } else {
        m_u.v.p = makeText(text);
        m_u.v.type = VarType::Text;
    }
}

Variant::Variant(const Variant &other) noexcept : m_u(other.m_u) {
    retain();
}

Variant &Variant::operator=(const Variant &other) noexcept {
    // release() clears m_u, so without this test a self-assignment would copy back an emptied
    // value.
    if (this != &other) {
        other.retain();
        release();
        m_u = other.m_u;
    }
    return *this;
}

// Both union forms must keep type and inlineLength in the same place, since a text written through
// m_u.s is read here through m_u.v. Relaxed order is enough: the caller already holds a reference,
// so the payload cannot go away meanwhile.
void Variant::retain() const noexcept {
    const VarType t = type();
    if ((t == VarType::Text && m_u.v.inlineLength == 0) || t == VarType::Array)
        m_u.v.p->refs.fetch_add(1, std::memory_order_relaxed);
}

void Variant::release() noexcept {
    const VarType t = type();
    if (t == VarType::Text && m_u.v.inlineLength == 0) {
        Payload *p = m_u.v.p;
        // The release half publishes this holder's work and the acquire half lets the last holder
        // see everyone's before it frees the payload.
        if (p->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            if (ownsString(p)) {
                delete static_cast<StringPayload *>(p);
            } else {
                // Undoes raw operator new with placement construction, as used by makeText() and
                // by the blocks of TextPool; plain delete would not match it.
                p->~Payload();
                ::operator delete(p);
            }
        }
    } else if (t == VarType::Array) {
        auto *p = static_cast<ArrayPayload *>(m_u.v.p);
        if (p->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete p;
    }
    // Drops the old pointer, so that releasing the value again finds no payload.
    m_u.v = Boxed{};
}

Variant Variant::array(std::vector<Variant> elements) {
    auto *p = new ArrayPayload;
    p->elements = std::move(elements);
    Variant v;
    v.m_u.v.p = p;
    v.m_u.v.type = VarType::Array;
    return v;
}

// The view points into this value or its payload and must not outlive them. The marks have to be
// tested before size is used as a length. Texts in a block have no terminating zero, so callers
// must go by the view's length.
std::string_view Variant::textView() const noexcept {
    if (type() != VarType::Text)
        return {};
    if (m_u.s.inlineLength != 0)
        return {m_u.s.chars, static_cast<std::size_t>(m_u.s.inlineLength - 1)};
    if (ownsString(m_u.v.p))
        return static_cast<const StringPayload *>(m_u.v.p)->text;
    if (m_u.v.p->size == kTextBlock)
        return {textBytes(m_u.v.p) + m_u.v.blockOffset, m_u.v.blockLength};
    return {textBytes(m_u.v.p), m_u.v.p->size};
}

// The string is moved out only when this value is its sole holder; otherwise the other holders
// would see their text vanish. If toString() throws, release() has not run yet and the value is
// unchanged.
std::string Variant::takeString() {
    std::string text;
    if (type() == VarType::Text && m_u.v.inlineLength == 0 && ownsString(m_u.v.p) &&
        m_u.v.p->refs.load(std::memory_order_acquire) == 1)
        text = std::move(static_cast<StringPayload *>(m_u.v.p)->text);
    else
        text = toString();
    release();
    return text;
}

std::size_t Variant::size() const noexcept {
    return isArray() ? static_cast<const ArrayPayload *>(m_u.v.p)->elements.size() : 0;
}

const std::vector<Variant> &Variant::elements() const {
    if (!isArray())
        throw EVariantError(formatText(shown::translate("Variant", "%1 不是数组"), {describe()}));
    return static_cast<const ArrayPayload *>(m_u.v.p)->elements;
}

// elements() has already thrown if this is not an array, so only the index is left to check.
const Variant &Variant::operator[](std::size_t index) const {
    const auto &elems = elements();
    if (index >= elems.size())
        throw EVariantError(
            formatText(shown::translate("Variant", "数组下标 %1 越界（共 %2 个元素）"),
                       {std::to_string(index), std::to_string(elems.size())}));
    return elems[index];
}

std::int64_t Variant::toInt() const {
    switch (type()) {
        case VarType::Empty:
            return 0;
        case VarType::Boolean:
            // True is -1 as in OLE Automation, and toFloat() agrees.
            return m_u.v.b ? -1 : 0;
        case VarType::Integer:
            return m_u.v.i;
        case VarType::Float:
        case VarType::Date:
            return roundHalfEven(*this, m_u.v.d);
        case VarType::Text: {
            std::int64_t i;
            // Integers are tried first to stay exact: "9007199254740993" would lose its last digit
            // as a double. Other numbers are then rounded, so "1e3" gives 1000 and "2.5" gives 2.
            if (parseInteger(textView(), i))
                return i;
            double d;
            if (parseFloat(textView(), d))
                return roundHalfEven(*this, d);
            break;
        }
        // Null is an error here, unlike Empty, which counts as 0.
        case VarType::Null:
        case VarType::Array:
            break;
    }
    conversionError(*this, VarType::Integer);
}

double Variant::toFloat() const {
    switch (type()) {
        case VarType::Empty:
            return 0.0;
        case VarType::Boolean:
            return m_u.v.b ? -1.0 : 0.0;
        case VarType::Integer:
            // Integers beyond 2^53 in size may be rounded to the nearest double.
            return static_cast<double>(m_u.v.i);
        case VarType::Float:
        case VarType::Date:
            return m_u.v.d;
        case VarType::Text: {
            double d;
            if (parseFloat(textView(), d))
                return d;
            break;
        }
        case VarType::Null:
        case VarType::Array:
            break;
    }
    conversionError(*this, VarType::Float);
}

std::string Variant::toString() const {
    switch (type()) {
        case VarType::Empty:
        case VarType::Null:
            return {};
        case VarType::Boolean:
            return m_u.v.b ? "True" : "False";
        case VarType::Integer:
            return std::to_string(m_u.v.i);
        case VarType::Float:
            return formatFloat(m_u.v.d);
        case VarType::Text:
            return std::string(textView());
        case VarType::Date:
            // A date that cannot be formatted yields no text and falls through to the error, as an
            // array does.
            if (auto s = formatOleDate(m_u.v.d))
                return *s;
            break;
        case VarType::Array:
            break;
    }
    conversionError(*this, VarType::Text);
}

// Numbers are taken as the date's serial value unchanged. Booleans are refused, although toFloat()
// accepts them, and so are NaN and infinities.
double Variant::toDate() const {
    switch (type()) {
        case VarType::Empty:
            return 0.0;
        case VarType::Integer:
            return static_cast<double>(m_u.v.i);
        case VarType::Float:
        case VarType::Date:
            if (std::isfinite(m_u.v.d))
                return m_u.v.d;
            break;
        case VarType::Text:
            if (auto d = parseOleDate(textView()))
                return *d;
            break;
        case VarType::Null:
        case VarType::Boolean:
        case VarType::Array:
            break;
    }
    conversionError(*this, VarType::Date);
}

bool Variant::toBool() const {
    switch (type()) {
        case VarType::Empty:
            return false;
        case VarType::Boolean:
            return m_u.v.b;
        case VarType::Integer:
            return m_u.v.i != 0;
        case VarType::Float:
        case VarType::Date:
            return m_u.v.d != 0.0;
        case VarType::Text: {
            // The two words are tried before numbers, in any letter case. "0.0" is false and "-1"
            // true; other texts, the empty one included, throw.
            const std::string_view s = trimScanBlanks(textView());
            if (equalsIgnoringAsciiCase(s, "true"))
                return true;
            if (equalsIgnoringAsciiCase(s, "false"))
                return false;
            double d;
            if (parseFloat(s, d))
                return d != 0.0;
            break;
        }
        case VarType::Null:
        case VarType::Array:
            break;
    }
    conversionError(*this, VarType::Boolean);
}

bool Variant::operator==(const Variant &other) const noexcept {
    const VarType a = type();
    const VarType b = other.type();
    const auto numberLike = [](VarType t) {
        return t == VarType::Integer || t == VarType::Float || t == VarType::Date;
    };
    // Integer, Float and Date compare by value across types, so the date 3.0 equals 3. Nothing
    // else crosses types: the text "3" is not 3, True is not -1 and Empty is not Null. A change
    // here needs the same change in hash().
    if (numberLike(a) && numberLike(b)) {
        if (a == VarType::Integer && b == VarType::Integer)
            return m_u.v.i == other.m_u.v.i;
        if (a == VarType::Integer)
            return intEqualsDouble(m_u.v.i, other.m_u.v.d);
        if (b == VarType::Integer)
            return intEqualsDouble(other.m_u.v.i, m_u.v.d);
        return m_u.v.d == other.m_u.v.d;  // NaN equals nothing
    }
    if (a != b)
        return false;
    switch (a) {
        case VarType::Empty:
        case VarType::Null:
            return true;
        case VarType::Boolean:
            return m_u.v.b == other.m_u.v.b;
        case VarType::Text:
            return textView() == other.textView();
        // Compared element by element in order, so an array that contains NaN does not even equal
        // itself.
        case VarType::Array: {
            const auto &x = static_cast<const ArrayPayload *>(m_u.v.p)->elements;
            const auto &y = static_cast<const ArrayPayload *>(other.m_u.v.p)->elements;
            if (x.size() != y.size())
                return false;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (x[i] != y[i])
                    return false;
            return true;
        }
        default:
            return false;
    }
}

std::size_t Variant::hash() const noexcept {
    switch (type()) {
        case VarType::Empty:
            return 0x3c6ef372U;
        case VarType::Null:
            return 0xa54ff53aU;
        case VarType::Boolean:
            return m_u.v.b ? 0x510e527fU : 0x9b05688cU;
        case VarType::Integer:
            // Must stay the same formula as the integral branch of hashNumber(), or 3 and 3.0
            // would be equal with different hashes.
            return mix(static_cast<std::uint64_t>(m_u.v.i));
        case VarType::Float:
        case VarType::Date:
            return hashNumber(m_u.v.d);
        case VarType::Text:
            return hashBytes(textView());
        // Mixing after each element makes the order count, so [1, 2] and [2, 1] hash differently
        // in general.
        case VarType::Array: {
            std::uint64_t h = 0x1f83d9abU;
            for (const Variant &e : static_cast<const ArrayPayload *>(m_u.v.p)->elements)
                h = mix(h ^ e.hash());
            return h;
        }
    }
    return 0;
}

std::string Variant::describe() const {
    switch (type()) {
        case VarType::Empty:
            return shown::translate("Variant", "空值");
        case VarType::Null:
            return "Null";
        case VarType::Text: {
            std::string_view t = textView();
            std::string s;
            // Long texts are cut at a character boundary to keep messages readable.
            if (t.size() > 60) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to
                // the start of one. After one ASCII letter, three-byte characters start at 1, 4
                // ... 58: byte 60 is inside the last, and the cut becomes 58.
                std::size_t cut = 60;
                while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80)
                    --cut;
                s.append(t.substr(0, cut)).append("…");
            } else {
                s.append(t);
            }
            return formatText(shown::translate("Variant", "'%1'（文本）"), {s});
        }
        case VarType::Array:
            return formatText(shown::translate("Variant", "数组[%1]"), {std::to_string(size())});
        // Falls back to the plain number when the date cannot be formatted. Calling toString()
        // instead would throw, and building that error calls describe() again without end.
        case VarType::Date: {
            auto s = formatOleDate(m_u.v.d);
            return formatText(shown::translate("Variant", "%1（日期）"),
                              {s ? *s : formatFloat(m_u.v.d)});
        }
        // Only Boolean, Integer and Float get here, for which toString() does not fail.
        default:
            return formatText(shown::translate("Variant", "%1（%2）"),
                              {toString(), shown::translate("Variant", typeCaption(type()))});
    }
}

// Fixed English names that bypass the translator, unlike typeCaption().
const char *varTypeName(VarType type) noexcept {
    switch (type) {
        case VarType::Empty:
            return "empty";
        case VarType::Null:
            return "null";
        case VarType::Boolean:
            return "boolean";
        case VarType::Integer:
            return "integer";
        case VarType::Float:
            return "float";
        case VarType::Text:
            return "text";
        case VarType::Date:
            return "date";
        case VarType::Array:
            return "array";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}
