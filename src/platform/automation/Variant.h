// The automation variant: one value of any kind a script or a component
// exchanges. Strings and arrays are shared, reference-counted and copied on
// write, so that assignment stays cheap while keeping value semantics.
// Scalars are stored by writing the whole eight-byte payload: a narrower
// store followed by a copy of the variant stalls the processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/Error.h"

namespace automation {

enum VarType : uint16_t {
    vtEmpty = 0,
    vtNull = 1,
    vtInteger = 2,
    vtLong = 3,
    vtSingle = 4,
    vtDouble = 5,
    vtCurrency = 6,
    vtDate = 7,
    vtString = 8,
    vtObject = 9,
    vtError = 10,
    vtBoolean = 11,
    vtVariant = 12,
    vtByte = 17,
    vtArray = 0x2000,
};

class Dispatch;
class Variant;

// Strings are UTF-8 byte strings. `ascii` caches whether every byte is below
// 0x80, so that character-wise functions can index bytes directly.
struct StrRep {
    int refs = 1;
    mutable int8_t ascii = -1; // -1 unknown, 0 no, 1 yes
    std::string s;
    explicit StrRep(std::string v);
    ~StrRep();
    bool isAscii() const;
};

struct ArrayRep {
    int refs = 1;
    bool fixed = false; // declared with its size: Erase clears, ReDim fails
    // References held while an element is passed by reference: they keep the
    // storage alive but do not make a write copy the array.
    int pins = 0;
    std::vector<int32_t> lbound;
    std::vector<int32_t> count; // elements in each dimension
    std::vector<Variant> data; // last dimension varies fastest
    ArrayRep() = default;
    ArrayRep(const ArrayRep& o);
    ~ArrayRep();
    size_t dims() const { return count.size(); }
    // Offset of the element with the given subscripts; throws 9 when out of range.
    size_t offset(const int32_t* subs, size_t n) const;
};

// Accounts memory held by strings and arrays so that a runaway script fails
// with "Out of memory" long before the process is at risk. The error is an
// ordinary one that a script may handle: nothing was taken yet.
void chargeMemory(size_t bytes);
void releaseMemory(size_t bytes) noexcept;
void setMemoryLimit(size_t bytes);
size_t memoryInUse();

// A string of up to kInlineChars bytes is held inside the variant itself,
// without a StrRep: many short strings then cost no more than numbers.
class Variant {
public:
    static constexpr size_t kInlineChars = 13;

    Variant() noexcept { u_.i64 = 0; }
    [[gnu::always_inline]] Variant(const Variant& o) noexcept
    {
        copyBits(o);
        if (holdsReference())
            addRef();
    }
    [[gnu::always_inline]] Variant(Variant&& o) noexcept
    {
        copyBits(o);
        o.t_ = vtEmpty;
    }
    [[gnu::always_inline]] ~Variant()
    {
        if (holdsReference())
            releaseSlow();
    }
    [[gnu::always_inline]] Variant& operator=(const Variant& o) noexcept
    {
        if (!holdsReference() && !o.holdsReference())
            copyBits(o);
        else
            copySlow(o);
        return *this;
    }
    [[gnu::always_inline]] Variant& operator=(Variant&& o) noexcept
    {
        if (holdsReference()) {
            moveSlow(o);
        } else if (this != &o) {
            copyBits(o);
            o.t_ = vtEmpty;
        }
        return *this;
    }
    void swap(Variant& o) noexcept
    {
        std::swap(t_, o.t_);
        std::swap(small_, o.small_);
        std::swap(head_, o.head_);
        std::swap(u_, o.u_);
    }

    static Variant null()
    {
        Variant v;
        v.t_ = vtNull;
        return v;
    }
    static Variant boolean(bool b)
    {
        Variant v;
        v.t_ = vtBoolean;
        v.u_.i64 = b;
        return v;
    }
    static Variant byte(uint8_t b)
    {
        Variant v;
        v.t_ = vtByte;
        v.u_.i64 = b;
        return v;
    }
    static Variant integer(int16_t i)
    {
        Variant v;
        v.t_ = vtInteger;
        v.u_.i64 = i;
        return v;
    }
    static Variant longv(int32_t l)
    {
        Variant v;
        v.t_ = vtLong;
        v.u_.i64 = l;
        return v;
    }
    static Variant single(float f)
    {
        Variant v;
        v.t_ = vtSingle;
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        v.u_.i64 = bits;
        return v;
    }
    static Variant dbl(double d)
    {
        Variant v;
        v.t_ = vtDouble;
        v.u_.d = d;
        return v;
    }
    // Currency is held scaled by 10000.
    static Variant currency(int64_t scaled)
    {
        Variant v;
        v.t_ = vtCurrency;
        v.u_.i64 = scaled;
        return v;
    }
    static Variant date(double d)
    {
        Variant v;
        v.t_ = vtDate;
        v.u_.d = d;
        return v;
    }
    static Variant error(int32_t code)
    {
        Variant v;
        v.t_ = vtError;
        v.u_.i64 = code;
        return v;
    }
    static Variant str(std::string s);
    static Variant str(std::string_view s);
    static Variant str(const char* s) { return str(std::string(s)); }
    static Variant object(Dispatch* d); // takes a new reference; nullptr is Nothing
    static Variant nothing()
    {
        Variant v;
        v.t_ = vtObject;
        v.u_.o = nullptr;
        return v;
    }
    static Variant array(ArrayRep* a); // takes ownership of one reference

    VarType type() const { return t_; }
    bool isEmpty() const { return t_ == vtEmpty; }
    bool isNull() const { return t_ == vtNull; }
    bool isString() const { return t_ == vtString; }
    bool isObject() const { return t_ == vtObject; }
    bool isArray() const { return t_ == vtArray; }
    bool isNumeric() const; // a number type, Boolean or Date

    bool asBool() const { return u_.b; }
    uint8_t asByte() const { return u_.by; }
    int16_t asInteger() const { return u_.i; }
    int32_t asLong() const { return u_.l; }
    float asSingle() const { return u_.f; }
    double asDouble() const { return u_.d; }
    int64_t asCurrency() const { return u_.i64; }
    double asDate() const { return u_.d; }
    int32_t asError() const { return u_.l; }
    std::string_view asString() const
    {
        return small_ ? std::string_view(inlineChars(), size_t(small_ - 1)) : std::string_view(u_.s->s);
    }
    // Whether every byte of the string is below 0x80 (cached for long ones).
    bool isAsciiString() const;
    // Whether the string is known to be ASCII without looking at it.
    bool knownAscii() const { return small_ ? isAsciiString() : u_.s->ascii == 1; }
    // Records that the string is ASCII.
    void markAscii() const
    {
        if (!small_)
            u_.s->ascii = 1;
    }
    Dispatch* asObject() const { return u_.o; }
    const ArrayRep* asArray() const { return u_.a; }
    // An array that this variant alone holds, copied first when shared.
    ArrayRep* mutableArray()
    {
        if (u_.a->refs - u_.a->pins > 1)
            return unshareArray();
        return u_.a;
    }

    // Conversions following the automation rules; they throw Error 13 (type
    // mismatch), 6 (overflow) or 94 (invalid use of Null).
    double toDouble() const;
    int32_t toLong() const; // banker's rounding
    int16_t toInteger() const;
    uint8_t toByte() const;
    bool toBool() const;
    int64_t toCurrency() const;
    double toDate() const;
    float toSingle() const;
    std::string toString() const; // Null gives error 94
    // String for concatenation and display: Null and Empty are "".
    std::string toText() const;
    // Converts to the given type; used by CInt and friends and by components.
    Variant convert(VarType to) const;

    // Appends to a string this variant alone holds; false otherwise.
    bool tryAppend(std::string_view s);
    // A new array of the given upper bounds (lower bounds 0), Empty elements.
    static Variant newArray(const std::vector<int32_t>& ubounds);

    // In-place stores of scalars, without a temporary variant.
    void setLong(int32_t v) noexcept { setScalar(vtLong, uint64_t(int64_t(v))); }
    void setInteger(int16_t v) noexcept { setScalar(vtInteger, uint64_t(int64_t(v))); }
    void setBool(bool v) noexcept { setScalar(vtBoolean, v ? 1 : 0); }
    void setDouble(double v) noexcept
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        setScalar(vtDouble, bits);
    }

    // A number's eight bytes as they stand in the variant: an Integer or a
    // Long sign-extended, a Boolean 0 or 1, a Double's bits.
    void setPayload(VarType t, uint64_t bits) noexcept { setScalar(t, bits); }

    void setInt(int32_t v)
    { // the smallest of Integer/Long is not chosen here
        clear();
        t_ = vtLong;
        u_.i64 = v;
    }
    void clear() noexcept
    {
        if (holdsReference())
            releaseSlow();
        t_ = vtEmpty;
        u_.i64 = 0;
    }

private:
    // Strings, objects and arrays hold a counted reference (an inline
    // string's is a no-op, decided in the slow path).
    static bool counted(VarType t) { return t == vtString || t == vtObject || t == vtArray; }
    bool isInline() const { return t_ == vtString && small_ != 0; }
    // Whether there is a count to keep: an inline string has none.
    bool holdsReference() const { return counted(t_) && !isInline(); }
    // The variant's 16 bytes as two words, read before any is written, so
    // that every kind of value is copied at once and a self-copy is harmless.
    [[gnu::always_inline]] void copyBits(const Variant& o) noexcept
    {
        uint64_t w[2];
        std::memcpy(w, static_cast<const void*>(&o), sizeof w);
        std::memcpy(static_cast<void*>(this), w, sizeof w);
    }
    // An inline string starts in head_ and runs on into u_.
    const char* inlineChars() const { return reinterpret_cast<const char*>(this) + offsetof(Variant, head_); }
    char* inlineChars() { return reinterpret_cast<char*>(this) + offsetof(Variant, head_); }
    void setInline(std::string_view s);
    [[gnu::always_inline]] void setScalar(VarType t, uint64_t bits) noexcept
    {
        if (holdsReference())
            releaseSlow();
        t_ = t;
        u_.i64 = int64_t(bits);
    }
    void addRef() const noexcept;
    ArrayRep* unshareArray();
    void copySlow(const Variant& o) noexcept;
    void moveSlow(Variant& o) noexcept;
    void releaseSlow() noexcept;

    VarType t_ = vtEmpty;
    uint8_t small_ = 0; // a string held inline: its length + 1; else 0
    char head_[5] = {};
    union U {
        bool b;
        uint8_t by;
        int16_t i;
        int32_t l;
        float f;
        double d;
        int64_t i64;
        StrRep* s;
        Dispatch* o;
        ArrayRep* a;
    } u_;
};

// Number and date text in the current locale's form (Locale.h); a Single
// shows kSingleDigits significant digits.
constexpr int kSingleDigits = 7;
std::string formatDouble(double d, int digits = 15);
std::string formatCurrency(int64_t scaled);
std::string formatDate(double d);
// Parses a number the way the automation conversion does ("12", " 1.5e3 ",
// "&HFF", "1,000" in en-US); false when the text is not a number.
bool parseNumber(std::string_view s, double& out);
// Parses a date and/or time text; false when it is not one. The day, month
// and year stand in the order of the current locale or of the one given.
struct LocaleFormats;
bool parseDate(std::string_view s, double& out);
bool parseDate(std::string_view s, double& out, const LocaleFormats& locale);
// The date serials of 1 January 100 and of the day after 31 December 9999.
constexpr double kFirstDate = -657434.0, kEndOfDates = 2958466.0;
// Whether a date serial lies in the calendar (NaN does not).
constexpr bool isValidDate(double d)
{
    return d >= kFirstDate && d < kEndOfDates;
}
// Date serial arithmetic (days since 30 December 1899).
double dateFromParts(int year, int month, int day);
void partsFromDate(double d, int& year, int& month, int& day, int& hour, int& minute, int& second);
int32_t roundBankers(double d); // throws 6 outside the Long range

// Where an error without a description takes its text from: the layer that
// defines the numbers (the script engine) sets it; until then such errors
// have none.
using ErrorTextSource = std::string_view (*)(int32_t number);
void setErrorTextSource(ErrorTextSource source);

// ASCII case folding for names.
bool iequals(std::string_view a, std::string_view b);
std::string lowerAscii(std::string_view s);

} // namespace automation
