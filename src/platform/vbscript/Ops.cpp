// Operators with VBScript's typing: integer results widen Byte, Integer,
// Long, Double as needed; Null propagates; strings become numbers in
// arithmetic.
#include <cmath>

#include "platform/vbscript/Runtime.h"

namespace vbs {

using namespace automation;

namespace {

// The order matters. resultRank takes the larger rank, so the wider type wins, and any rank up to
// RLong means an integer result.
enum Rank { RByte = 1, RInt = 2, RLong = 3, RSingle = 4, RDouble = 5, RCur = 6, RDate = 7 };

// An object stands for its default value in every operator below.
Variant deref(const Variant& v)
{
    return v.isObject() ? defaultValue(v) : v;
}

// Numeric rank of an operand; strings are parsed into `num`.
int rankOf(const Variant& v)
{
    // Empty and Boolean rank as Integer and String as Double, so "3" + 4 is Double 7; Null,
    // objects, arrays and the other types are a type mismatch.
    switch (v.type()) {
    case vtEmpty:
    case vtBoolean:
    case vtInteger:
        return RInt;
    case vtByte:
        return RByte;
    case vtLong:
        return RLong;
    case vtSingle:
        return RSingle;
    case vtDouble:
    case vtString:
        return RDouble;
    case vtCurrency:
        return RCur;
    case vtDate:
        return RDate;
    default:
        throw vbsError(VbsError::TypeMismatch);
    }
}

// Picks the narrowest type at or above rank that holds r: Integer 32767 + 1 gives Long 32768, Byte
// 200 + 100 gives Integer 300, and anything past Long's range becomes Double.
Variant fitInt(int64_t r, int rank)
{
    if (rank <= RByte && r >= 0 && r <= 255)
        return Variant::byte(uint8_t(r));
    if (rank <= RInt && r >= -32768 && r <= 32767)
        return Variant::integer(int16_t(r));
    if (r >= INT32_MIN && r <= INT32_MAX)
        return Variant::longv(int32_t(r));
    return Variant::dbl(double(r));
}

bool isIntType(VarType t)
{
    // Boolean is not counted here, so Boolean operands take the slower paths in arith and
    // compareValues.
    return t == vtInteger || t == vtLong || t == vtByte;
}

int64_t intOf(const Variant& v)
{
    switch (v.type()) {
    case vtInteger:
        return v.asInteger();
    case vtLong:
        return v.asLong();
    case vtByte:
        return v.asByte();
    case vtBoolean:
        // Boolean True is -1, so its bits are all ones in the logical operators.
        return v.asBool() ? -1 : 0;
    case vtEmpty:
        return 0;
    default:
        return v.toLong();
    }
}

int resultRank(int ra, int rb)
{
    // Single with Long gives Double, and Currency with Single or Double gives Double; otherwise
    // the wider rank wins.
    int r = std::max(ra, rb);
    if (r == RSingle && (ra == RLong || rb == RLong))
        return RDouble;
    if (r == RCur && (ra == RDouble || rb == RDouble || ra == RSingle || rb == RSingle))
        return RDouble;
    if (r == RDate && (ra == RCur || rb == RCur))
        return RDate;
    return r;
}

Variant makeNumber(double d, int rank)
{
    switch (rank) {
    case RSingle:
        return Variant::single(float(d));
    case RCur: {
        // Currency is stored as an integer count of ten-thousandths. The bounds keep the scaled
        // value within int64_t before it is rounded to nearest, so 1.23456 becomes 12346.
        double s = d * 10000.0;
        if (!(s > -9.2233720368547e18 && s < 9.2233720368547e18))
            throw vbsError(VbsError::Overflow);
        return Variant::currency(int64_t(std::nearbyint(s)));
    }
    case RDate:
        // A date value outside this range is an overflow.
        if (d < -657434.0 || d >= 2958466.0)
            throw vbsError(VbsError::Overflow);
        return Variant::date(d);
    default:
        // Infinity or NaN from the double operation is reported as an overflow.
        if (!std::isfinite(d))
            throw vbsError(VbsError::Overflow);
        return Variant::dbl(d);
    }
}

template <class IntOp, class DblOp> Variant arith(const Variant& a0, const Variant& b0, IntOp iop, DblOp dop)
{
    // Two integer-typed operands take a direct 64-bit path: each is at most 32 bits, so +, - and *
    // cannot overflow int64_t, and fitInt widens the result.
    if (isIntType(a0.type()) && isIntType(b0.type()))
        return fitInt(iop(intOf(a0), intOf(b0)), std::max(rankOf(a0), rankOf(b0)));
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    Variant a = deref(a0), b = deref(b0);
    // Null is checked again after deref, because an object's default value may itself be Null.
    if (a.isNull() || b.isNull())
        return Variant::null();
    int ra = rankOf(a), rb = rankOf(b);
    int r = resultRank(ra, rb);
    // Example: Integer 2 + Double 1.5 ranks as Double and gives 3.5, while Boolean True + Integer
    // 1 ranks as Integer and gives 0.
    if (r <= RLong)
        return fitInt(iop(intOf(a), intOf(b)), r);
    return makeNumber(dop(a.toDouble(), b.toDouble()), r);
}

} // namespace

Variant opAdd(const Variant& a, const Variant& b)
{
    // Two strings concatenate rather than add, and a string plus Empty gives the string unchanged.
    if (a.isString() && b.isString())
        return Variant::str(std::string(a.asString()).append(b.asString()));
    if ((a.isString() && b.isEmpty()) || (a.isEmpty() && b.isString()))
        return a.isString() ? a : b;
    return arith(
        a, b, [](int64_t x, int64_t y) { return x + y; }, [](double x, double y) { return x + y; });
}

Variant opSub(const Variant& a, const Variant& b)
{
    // Date minus Date is the Double difference between the two values; other mixes that include a
    // Date go through arith and stay Date.
    if (a.type() == vtDate && b.type() == vtDate)
        return Variant::dbl(a.asDate() - b.asDate());
    return arith(
        a, b, [](int64_t x, int64_t y) { return x - y; }, [](double x, double y) { return x - y; });
}

Variant opMul(const Variant& a, const Variant& b)
{
    Variant r = arith(
        a, b, [](int64_t x, int64_t y) { return x * y; }, [](double x, double y) { return x * y; });
    // A product that ranks as Date is returned as a Double.
    if (r.type() == vtDate)
        return Variant::dbl(r.asDate());
    return r;
}

Variant opDiv(const Variant& a0, const Variant& b0)
{
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    Variant a = deref(a0), b = deref(b0);
    if (a.isNull() || b.isNull())
        return Variant::null();
    int ra = rankOf(a), rb = rankOf(b);
    double x = a.toDouble(), y = b.toDouble();
    // 0 / 0 is an overflow, and any other x / 0 is a division by zero.
    if (y == 0)
        throw vbsError(x == 0 ? VbsError::Overflow : VbsError::DivisionByZero);
    double r = x / y;
    if (!std::isfinite(r))
        throw vbsError(VbsError::Overflow);
    // Single stays Single unless the other side needs more precision.
    if ((ra == RSingle || rb == RSingle) && std::max(ra, rb) == RSingle && ra != RLong && rb != RLong)
        return Variant::single(float(r));
    // Every other case divides to Double, even two Integers: 7 / 2 is Double 3.5, whereas Single /
    // Integer stays Single and Single / Long gives Double.
    return Variant::dbl(r);
}

namespace {
int intRank(const Variant& a, const Variant& b)
{
    int r = std::max(rankOf(a), rankOf(b));
    return r > RLong ? RLong : r;
}
} // namespace

namespace {
template <class F> Variant integerOp(const Variant& a0, const Variant& b0, F f)
{
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    Variant a = deref(a0), b = deref(b0);
    if (a.isNull() || b.isNull())
        return Variant::null();
    int r = intRank(a, b);
    int64_t x = a.toLong(), y = b.toLong();
    // The check comes after conversion, so a divisor that toLong turns into 0 also fails.
    if (y == 0)
        throw vbsError(VbsError::DivisionByZero);
    return fitInt(f(x, y), r);
}
} // namespace

Variant opIntDiv(const Variant& a, const Variant& b)
{
    return integerOp(a, b, [](int64_t x, int64_t y) { return x / y; });
}

Variant opMod(const Variant& a, const Variant& b)
{
    // The remainder takes the dividend's sign: -7 Mod 2 is -1, and 7 Mod -2 is 1.
    return integerOp(a, b, [](int64_t x, int64_t y) { return x % y; });
}

Variant opPow(const Variant& a0, const Variant& b0)
{
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    Variant a = deref(a0), b = deref(b0);
    if (a.isNull() || b.isNull())
        return Variant::null();
    double x = a.toDouble(), y = b.toDouble();
    // Zero to a negative power, and a negative base with a fractional exponent, are invalid calls;
    // every result is a Double, so 2 ^ 3 is Double 8.
    if (x == 0 && y < 0)
        throw vbsError(VbsError::InvalidProcedureCall);
    if (x < 0 && y != std::trunc(y))
        throw vbsError(VbsError::InvalidProcedureCall);
    double r = std::pow(x, y);
    if (!std::isfinite(r))
        throw vbsError(VbsError::Overflow);
    return Variant::dbl(r);
}

namespace {
void appendText(std::string& out, const Variant& v)
{
    // Null and Empty add nothing, so "a" & Null is "a"; any other value adds its text, and an
    // object adds its default value's text.
    if (v.isString())
        out += v.asString();
    else if (!v.isNull() && !v.isEmpty())
        out += deref(v).toText();
}
} // namespace

Variant opConcat(const Variant& a, const Variant& b)
{
    // Only two Nulls give Null; a single Null acts as an empty string.
    if (a.isNull() && b.isNull())
        return Variant::null();
    std::string s;
    // Each operand that is not a string is guessed at eight characters.
    size_t guess = (a.isString() ? a.asString().size() : 8) + (b.isString() ? b.asString().size() : 8);
    if (guess > 15)
        s.reserve(guess); // short results stay in the string's own buffer
    appendText(s, a);
    appendText(s, b);
    // The result is flagged ASCII only when at least one side is a string, every string side is
    // known ASCII, and neither side is an object, since an object's default text is not checked.
    bool ascii = (!a.isString() || a.knownAscii()) && (!b.isString() || b.knownAscii())
        && (a.isString() || b.isString()) && !a.isObject() && !b.isObject();
    Variant r = Variant::str(std::move(s));
    if (ascii)
        r.markAscii(); // numbers, dates and Booleans print as ASCII
    return r;
}

Variant opNeg(const Variant& a0)
{
    Variant a = deref(a0);
    switch (a.type()) {
    case vtNull:
        return a;
    case vtEmpty:
        // Empty negates to Integer 0, and Boolean negates to an Integer, with True giving 1.
        return Variant::integer(0);
    case vtBoolean:
        return Variant::integer(a.asBool() ? 1 : 0);
    case vtByte:
        // Negating a Byte can go below zero, so the result widens to Integer.
        return Variant::integer(int16_t(-int(a.asByte())));
    case vtInteger:
        // -(-32768) is 32768, which fitInt widens to Long; negating the smallest Long likewise
        // gives a Double.
        return fitInt(-int64_t(a.asInteger()), RInt);
    case vtLong:
        return fitInt(-int64_t(a.asLong()), RLong);
    case vtSingle:
        return Variant::single(-a.asSingle());
    case vtCurrency:
        return Variant::currency(-a.asCurrency());
    case vtDate:
        return Variant::date(-a.asDate());
    case vtDouble:
        return Variant::dbl(-a.asDouble());
    case vtString:
        // A string is negated as a Double.
        return Variant::dbl(-a.toDouble());
    default:
        throw vbsError(VbsError::TypeMismatch);
    }
}

namespace {
// The texts CBool reads as a Boolean rather than as a number.
constexpr std::string_view kBooleanTexts[] = { "true", "false", "#true#", "#false#" };

// Compared without regard to case, so "TRUE" and "#False#" both match.
bool isBooleanText(std::string_view s)
{
    for (std::string_view b : kBooleanTexts)
        if (iequals(s, b))
            return true;
    return false;
}
} // namespace

Variant opNot(const Variant& a0)
{
    Variant a = deref(a0);
    // Not keeps the Byte, Integer and Boolean types, gives Long -1 for Empty, and gives a Boolean
    // for the texts in kBooleanTexts; every other type gives the Long complement of toLong.
    switch (a.type()) {
    case vtNull:
        return a;
    case vtEmpty:
        return Variant::longv(-1);
    case vtBoolean:
        return Variant::boolean(!a.asBool());
    case vtByte:
        return Variant::byte(uint8_t(~a.asByte()));
    case vtInteger:
        return Variant::integer(int16_t(~a.asInteger()));
    case vtString: {
        if (isBooleanText(a.asString()))
            return Variant::boolean(!a.toBool());
        return Variant::longv(~a.toLong());
    }
    default:
        return Variant::longv(~a.toLong());
    }
}

namespace {
enum class Logic { And, Or, Xor, Eqv, Imp };

Variant logic(Logic op, const Variant& a0, const Variant& b0)
{
    Variant a = deref(a0), b = deref(b0);
    // Works on 64-bit values, and because True is -1 the same bit operations serve Boolean and
    // integer operands.
    auto bits = [&](int64_t x, int64_t y) -> int64_t {
        switch (op) {
        case Logic::And:
            return x & y;
        case Logic::Or:
            return x | y;
        case Logic::Xor:
            return x ^ y;
        case Logic::Eqv:
            return ~(x ^ y);
        case Logic::Imp:
            return ~x | y;
        }
        return 0;
    };
    // With one Null, the result is known only when the other operand decides it alone: False And
    // Null is False, True Or Null is True, and Xor or Eqv with Null is always Null.
    if (a.isNull() || b.isNull()) {
        const Variant& other = a.isNull() ? b : a;
        bool otherIsFirst = !a.isNull();
        if (other.isNull())
            return Variant::null();
        // The other operand as bits, with Boolean True as -1.
        int64_t o = other.type() == vtBoolean ? (other.asBool() ? -1 : 0) : other.toLong();
        // A result that does not depend on the Null has the other's type.
        auto known = [&](int64_t r) {
            switch (other.type()) {
            case vtBoolean:
                return Variant::boolean(r != 0);
            case vtByte:
                return Variant::byte(uint8_t(r));
            case vtEmpty:
            case vtLong:
                return Variant::longv(int32_t(r));
            default:
                return fitInt(r, RInt);
            }
        };
        switch (op) {
        case Logic::And:
            if (o == 0)
                return known(0);
            return Variant::null();
        case Logic::Or:
            if (o == -1)
                return known(-1);
            return Variant::null();
        case Logic::Imp:
            // x Imp Null: the bits x lacks are set; a Byte has no others.
            if (otherIsFirst && (o == 0 || other.type() == vtByte))
                return known(~o);
            // Null Imp x is known only when x is all ones, so Null Imp True is True.
            if (!otherIsFirst && o == -1)
                return known(-1);
            return Variant::null();
        default:
            return Variant::null();
        }
    }
    // Two Booleans give a Boolean.
    if (a.type() == vtBoolean && b.type() == vtBoolean)
        return Variant::boolean(bits(a.asBool() ? -1 : 0, b.asBool() ? -1 : 0) != 0);
    // Empty makes the result a Long.
    int ra = a.isEmpty() ? RLong : a.type() == vtBoolean ? RInt : rankOf(a);
    int rb = b.isEmpty() ? RLong : b.type() == vtBoolean ? RInt : rankOf(b);
    // The texts "True" and "False" rank as Integer, and any other text ranks as Long.
    if (a.isString())
        ra = (iequals(a.asString(), "true") || iequals(a.asString(), "false")) ? RInt : RLong;
    if (b.isString())
        rb = (iequals(b.asString(), "true") || iequals(b.asString(), "false")) ? RInt : RLong;
    // The result takes the wider type, capped at Long: Byte 12 And Byte 10 is Byte 8, Integer And
    // Long is Long, and Doubles come out as Long.
    int r = std::min(std::max(ra, rb), int(RLong));
    auto val = [](const Variant& v) -> int64_t {
        if (v.isString()) {
            std::string_view s = v.asString();
            if (iequals(s, "true"))
                return -1;
            if (iequals(s, "false"))
                return 0;
        }
        return intOf(v);
    };
    int64_t res = bits(val(a), val(b));
    if (r == RByte)
        return Variant::byte(uint8_t(res));
    if (r == RInt)
        return Variant::integer(int16_t(res));
    return Variant::longv(int32_t(res));
}
} // namespace

Variant opAnd(const Variant& a, const Variant& b)
{
    return logic(Logic::And, a, b);
}
Variant opOr(const Variant& a, const Variant& b)
{
    return logic(Logic::Or, a, b);
}
Variant opXor(const Variant& a, const Variant& b)
{
    return logic(Logic::Xor, a, b);
}
Variant opEqv(const Variant& a, const Variant& b)
{
    return logic(Logic::Eqv, a, b);
}
Variant opImp(const Variant& a, const Variant& b)
{
    return logic(Logic::Imp, a, b);
}

Written writtenAs(const Expr& e)
{
    // Tells compareValues whether an operand was written as a numeric literal, a text literal
    // (also through parentheses) or is any other value.
    return e.isNumericLiteral() ? Written::Number : e.isTextLiteral() ? Written::Text : Written::Value;
}

namespace {
// A date keeps comparing with a text as the text it prints.
bool comparesAsNumber(const Variant& v)
{
    return v.isNumeric() && v.type() != vtDate;
}
} // namespace

int compareValues(const Variant& a0, const Variant& b0, Written aIs, Written bIs, bool textCompare)
{
    // Two integer-typed values compare directly, before any Null or object handling.
    if (isIntType(a0.type()) && isIntType(b0.type())) {
        int64_t x = intOf(a0), y = intOf(b0);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Returns -1, 0 or 1 for less, equal or greater, and 2 when either side is Null.
    if (a0.isNull() || b0.isNull())
        return 2;
    Variant a = deref(a0), b = deref(b0);
    if (a.isNull() || b.isNull())
        return 2;
    if (a.isArray() || b.isArray())
        throw vbsError(VbsError::TypeMismatch);
    auto strCmp = [&](std::string_view x, std::string_view y) {
        // Text mode compares the lowerAscii forms of both sides.
        int c = textCompare ? lowerAscii(x).compare(lowerAscii(y)) : x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    if (a.isString() && b.isString())
        return strCmp(a.asString(), b.asString());
    // Against a text, Empty acts as an empty string: it equals "" and is below any other text.
    if (a.isString() && b.isEmpty())
        return a.asString().empty() ? 0 : 1;
    if (a.isEmpty() && b.isString())
        return b.asString().empty() ? 0 : -1;
    if (a.isString() || b.isString()) {
        // A number written in the script converts the text, which must be
        // numeric; a text written in the script converts the other value
        // (a Boolean to "True" or "False"); between two values a number is
        // below any text.
        const Variant& other = a.isString() ? b : a;
        const std::string_view text = a.isString() ? a.asString() : b.asString();
        const Written otherIs = a.isString() ? bIs : aIs;
        const Written textIs = a.isString() ? aIs : bIs;
        int c;
        if (otherIs == Written::Number) {
            double y;
            if (!parseNumber(text, y))
                throw vbsError(VbsError::TypeMismatch);
            double x = other.toDouble();
            // c is taken from the text's side. With y the text's number, "10" compared with a
            // written 9 gives c = 1, the text being greater; the sign flips when the text is the
            // right operand.
            c = x < y ? 1 : x > y ? -1 : 0;
        } else if (textIs == Written::Value && comparesAsNumber(other)) {
            // A text held in a variable compared with a number that is not a date: the text is
            // greater.
            c = 1;
        } else {
            // Otherwise the text compares with the other value's string form, so a date compares
            // as it prints.
            c = strCmp(text, other.toString());
        }
        return a.isString() ? c : -c;
    }
    // The remaining pairs, such as numbers, dates, Booleans and Empty, compare as doubles.
    double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

bool truthy(const Variant& v)
{
    // Null and Empty are false; Boolean, Integer and Long are read directly, and every other type
    // goes through toBool.
    switch (v.type()) {
    case vtBoolean:
        return v.asBool();
    case vtNull:
    case vtEmpty:
        return false;
    case vtInteger:
        return v.asInteger() != 0;
    case vtLong:
        return v.asLong() != 0;
    default:
        return v.toBool();
    }
}

Variant valueOf(Variant v)
{
    // Used by the Err setters and by Dictionary.CompareMode to read through an object to its
    // default value.
    if (v.isObject())
        return defaultValue(v);
    return v;
}

std::string typeNameOf(const Variant& v)
{
    // An object reports its own typeName, such as Dictionary or ErrObject; a null object is
    // "Nothing", and any array is "Variant()".
    switch (v.type()) {
    case vtEmpty:
        return "Empty";
    case vtNull:
        return "Null";
    case vtInteger:
        return "Integer";
    case vtLong:
        return "Long";
    case vtSingle:
        return "Single";
    case vtDouble:
        return "Double";
    case vtCurrency:
        return "Currency";
    case vtDate:
        return "Date";
    case vtString:
        return "String";
    case vtObject:
        return v.asObject() ? v.asObject()->typeName() : "Nothing";
    case vtError:
        return "Error";
    case vtBoolean:
        return "Boolean";
    case vtByte:
        return "Byte";
    case vtArray:
        return "Variant()";
    default:
        return "Unknown";
    }
}

int32_t varTypeOf(const Variant& v)
{
    // An array reports vtArray combined with vtVariant, since its elements are Variants; any other
    // value reports its own type.
    if (v.isArray())
        return vtArray | vtVariant;
    return v.type();
}

} // namespace vbs
