// The Err object and Scripting.Dictionary.
#include <unordered_map>

#include "platform/automation/Creation.h"
#include "platform/automation/Members.h"
#include "platform/vbscript/Runtime.h"
#include "platform/vbscript/Text.h"

namespace vbs {

using namespace automation;

namespace {

// Failure codes of components and the VBScript errors they stand for. An
// unexpected failure keeps its code: the host's objects report their own
// messages with it.
struct HresultMapping {
    // The failure code as a component reports it, compared against the error's number after that
    // number is read as a signed 32-bit value.
    uint32_t hresult;
    VbsError number;
};
// vbsErrorNumber searches this table front to back and stops at the first match, so several codes
// can share one VBScript error and any code not listed stays as it is.
constexpr HresultMapping kHresults[] = {
    { 0x80004001, VbsError::ActionNotSupported }, // E_NOTIMPL
    { 0x80004002, VbsError::NoAutomationSupport }, // E_NOINTERFACE
    { 0x80020001, VbsError::NoSuchMember }, // DISP_E_UNKNOWNINTERFACE
    { 0x80020003, VbsError::NoSuchMember }, // DISP_E_MEMBERNOTFOUND
    { 0x80020004, VbsError::NamedArgumentNotFound }, // DISP_E_PARAMNOTFOUND
    { 0x80020005, VbsError::TypeMismatch }, // DISP_E_TYPEMISMATCH
    { 0x80020006, VbsError::NoSuchMember }, // DISP_E_UNKNOWNNAME
    { 0x80020007, VbsError::NamedArgumentsNotSupported }, // DISP_E_NONAMEDARGS
    { 0x80020008, VbsError::UnsupportedAutomationType }, // DISP_E_BADVARTYPE
    { 0x8002000A, VbsError::Overflow }, // DISP_E_OVERFLOW
    { 0x8002000B, VbsError::SubscriptOutOfRange }, // DISP_E_BADINDEX
    { 0x8002000C, VbsError::LocaleNotSupported }, // DISP_E_UNKNOWNLCID
    { 0x8002000D, VbsError::ArrayLocked }, // DISP_E_ARRAYISLOCKED
    { 0x8002000E, VbsError::WrongArgumentCount }, // DISP_E_BADPARAMCOUNT
    { 0x8002000F, VbsError::ArgumentNotOptional }, // DISP_E_PARAMNOTOPTIONAL
    { 0x80020011, VbsError::NotACollection }, // DISP_E_NOTACOLLECTION
    { 0x8002802F, VbsError::DllFunctionNotFound }, // TYPE_E_DLLFUNCTIONNOTFOUND
    { 0x80028CA0, VbsError::TypeMismatch }, // TYPE_E_TYPEMISMATCH
    { 0x8002802B, VbsError::SubscriptOutOfRange }, // TYPE_E_OUTOFBOUNDS
    { 0x80028CA2, VbsError::DeviceIoError }, // TYPE_E_IOERROR
    { 0x80028CA3, VbsError::CannotCreateTempFile }, // TYPE_E_CANTCREATETMPFILE
    { 0x80030002, VbsError::FileNotFound }, // STG_E_FILENOTFOUND
    { 0x80030003, VbsError::PathNotFound }, // STG_E_PATHNOTFOUND
    { 0x80030004, VbsError::TooManyFiles }, // STG_E_TOOMANYOPENFILES
    { 0x80030005, VbsError::PermissionDenied }, // STG_E_ACCESSDENIED
    { 0x80030008, VbsError::OutOfMemory }, // STG_E_INSUFFICIENTMEMORY
    { 0x80030012, VbsError::TooManyFiles }, // STG_E_NOMOREFILES
    { 0x80030013, VbsError::PermissionDenied }, // STG_E_DISKISWRITEPROTECTED
    { 0x8003001D, VbsError::DeviceIoError }, // STG_E_WRITEFAULT
    { 0x8003001E, VbsError::DeviceIoError }, // STG_E_READFAULT
    { 0x80030020, VbsError::PathFileAccessError }, // STG_E_SHAREVIOLATION
    { 0x80030021, VbsError::PermissionDenied }, // STG_E_LOCKVIOLATION
    { 0x80030050, VbsError::FileAlreadyExists }, // STG_E_FILEALREADYEXISTS
    { 0x80030070, VbsError::DiskFull }, // STG_E_MEDIUMFULL
    { 0x800300FC, VbsError::FileNotFound }, // STG_E_INVALIDNAME
    { 0x80030100, VbsError::PermissionDenied }, // STG_E_INUSE
    { 0x80030101, VbsError::PermissionDenied }, // STG_E_NOTCURRENT
    { 0x80030103, VbsError::DeviceIoError }, // STG_E_CANTSAVE
    { 0x80040154, VbsError::CannotCreateObject }, // REGDB_E_CLASSNOTREG
    { 0x800401E3, VbsError::CannotCreateObject }, // MK_E_UNAVAILABLE
    { 0x800401E6, VbsError::FileNotFound }, // MK_E_INVALIDEXTENSION
    { 0x800401EA, VbsError::FileNotFound }, // MK_E_CANTOPENFILE
    { 0x800401F3, VbsError::CannotCreateObject }, // CO_E_CLASSSTRING
    { 0x800401F5, VbsError::CannotCreateObject }, // CO_E_APPNOTFOUND
    { 0x800401FE, VbsError::CannotCreateObject }, // CO_E_APPDIDNTREG
    { 0x80070005, VbsError::PermissionDenied }, // E_ACCESSDENIED
    { 0x8007000E, VbsError::OutOfMemory }, // E_OUTOFMEMORY
    { 0x80070057, VbsError::InvalidProcedureCall }, // E_INVALIDARG
    { 0x800706BA, VbsError::ServerUnavailable }, // RPC_E_SERVER_UNAVAILABLE
    { 0x80080005, VbsError::CannotCreateObject }, // CO_E_SERVER_EXEC_FAILURE
};

// Script-visible Err: every property reads and writes the runtime's shared err state through rt_,
// so the object holds no error of its own and each ErrObject made for the same runtime sees the
// same error.
class ErrObject : public TableDispatch<ErrObject> {
public:
    explicit ErrObject(Runtime* rt)
        : rt_(rt)
    {
    }
    std::string typeName() const override { return "ErrObject"; }

    static const MemberTable<ErrObject>& members()
    {
        using E = ErrObject;
        // Raise is listed with 1 and 5, in line with raised, which always reads args[0] and reads
        // args[1] to args[4] only when they are present.
        static const MemberTable<E> t {
            {
                { "Number", 0, 0, &E::number, &E::setNumber },
                { "Description", 0, 0, &E::description, &E::setDescription },
                { "Source", 0, 0, &E::source, &E::setSource },
                { "Raise", 1, 5, &E::raiseError },
                { "Clear", 0, 0, &E::clear },
                { "HelpFile", 0, 0, &E::helpFile, &E::setHelpFile },
                { "HelpContext", 0, 0, &E::helpContext, &E::setHelpContext },
            },
            "Number",
        };
        return t;
    }

private:
    Variant number(Args) { return Variant::longv(rt_->err.number); }
    // Each setter takes the value's default value first, so assigning an object stores what that
    // object yields, converted to Long or to text.
    void setNumber(Args, const Variant& v, InvokeKind) { rt_->err.number = valueOf(v).toLong(); }
    Variant description(Args) { return Variant::str(rt_->err.description); }
    void setDescription(Args, const Variant& v, InvokeKind) { rt_->err.description = valueOf(v).toText(); }
    Variant source(Args) { return Variant::str(rt_->err.source); }
    void setSource(Args, const Variant& v, InvokeKind) { rt_->err.source = valueOf(v).toText(); }
    Variant helpFile(Args) { return Variant::str(rt_->err.helpFile); }
    void setHelpFile(Args, const Variant& v, InvokeKind) { rt_->err.helpFile = valueOf(v).toText(); }
    Variant helpContext(Args) { return Variant::longv(rt_->err.helpContext); }
    void setHelpContext(Args, const Variant& v, InvokeKind) { rt_->err.helpContext = valueOf(v).toLong(); }
    // Clearing the shared state also stops raised from carrying omitted fields over, since it
    // carries them only while the recorded number is nonzero.
    Variant clear(Args)
    {
        rt_->err.clear();
        return {};
    }
    // The member raises by throwing the Error that raised builds, so it never returns a value.
    Variant raiseError(Args args) { throw raised(args); }

    // The error Err.Raise raises. What it omits stays as the last raise
    // left it, until Err.Clear.
    Error raised(Args args)
    {
        auto present = [&](size_t i) { return argPresent(args, i); };
        constexpr int32_t kLargestNumber = 0xFFFF;
        // Negative numbers pass the check below, so a failure code given as a negative Long
        // reaches vbsErrorNumber and becomes the VBScript error that kHresults maps it to.
        int32_t n = valueOf(*args[0]).toLong();
        if (n == 0 || n > kLargestNumber)
            raise(VbsError::InvalidProcedureCall);
        // Numbers from 0x8000 to 0xFFFF fold into the signed 16-bit range: 40000 becomes 40000 -
        // 65536 = -25536.
        if (n > 0x7FFF)
            n = int16_t(uint16_t(n)); // 16-bit numbers are signed
        n = vbsErrorNumber(n);
        const ErrState& last = rt_->err;
        // keep is true while an earlier error is still recorded; each omitted argument then takes
        // that error's field instead of the default.
        const bool keep = last.number != 0;
        Error err(n, {}, {});
        err.source = present(1) ? valueOf(*args[1]).toText() : keep ? last.source : "VBScript runtime error";
        // Description falls back to the kept one, then to the standard text for the number, or to
        // "Unknown runtime error" when the number has none.
        if (present(2))
            err.description = valueOf(*args[2]).toText();
        else if (keep)
            err.description = last.description;
        else
            err.description = knownText(n);
        err.helpFile = present(3) ? valueOf(*args[3]).toText() : keep ? last.helpFile : "";
        err.helpContext = present(4) ? valueOf(*args[4]).toLong() : keep ? last.helpContext : 0;
        return err;
    }
    Runtime* rt_;
};

// Entries stay in insertion order in keys_ and items_. norm_ holds each entry's compared form, and
// slots_ is a hash index over entry numbers. Removing an entry leaves a hole, and reindex compacts
// the holes.
class Dictionary : public TableDispatch<Dictionary> {
public:
    std::string typeName() const override { return "Dictionary"; }

    Ref<Enumerator> newEnum() override
    {
        // The enumerator is built from keys_ only after compaction, so buried entries, which read
        // as Empty, never appear in it.
        reindexIfRemoved();
        return Ref<Enumerator>(new VectorEnumerator(keys_));
    }

    static const MemberTable<Dictionary>& members()
    {
        using D = Dictionary;
        static const MemberTable<D> t {
            {
                { "Add", 2, 2, &D::add },
                { "Exists", 1, 1, &D::exists },
                { "Items", 0, 0, &D::itemList },
                { "Keys", 0, 0, &D::keyList },
                { "Remove", 1, 1, &D::remove },
                { "RemoveAll", 0, 0, &D::removeAll },
                { "Count", 0, 0, &D::count },
                { "Item", 1, 1, &D::item, &D::setItem },
                { "Key", 1, 1, nullptr, &D::setKey },
                { "CompareMode", 0, 0, &D::compareMode, &D::setCompareMode },
                { "HashVal", 1, 1, &D::hashVal },
            },
            "Item",
        };
        return t;
    }

private:
    Variant add(Args args)
    {
        // Add fails on a key that is already present, whereas assigning through Item replaces that
        // key's item.
        if (find(*args[0]) >= 0)
            raise(VbsError::KeyAlreadyExists);
        insert(*args[0], *args[1]);
        return {};
    }
    Variant exists(Args args) { return Variant::boolean(find(*args[0]) >= 0); }
    Variant itemList(Args) { return listOf(items_); }
    Variant keyList(Args) { return listOf(keys_); }
    Variant listOf(const std::vector<Variant>& entries)
    {
        // entries is keys_ or items_, so compacting first keeps buried entries out. The array's
        // upper bound is the count minus one, so an empty dictionary yields bound -1.
        reindexIfRemoved();
        Variant arr = Variant::newArray({ int32_t(entries.size()) - 1 });
        ArrayRep* a = arr.mutableArray();
        for (size_t i = 0; i < entries.size(); ++i)
            a->data[i] = entries[i];
        return arr;
    }
    Variant remove(Args args)
    {
        long i = find(*args[0]);
        if (i < 0)
            raise(VbsError::ElementNotFound);
        // The entry is buried in place rather than erased, so the other entries keep their
        // numbers.
        bury(size_t(i));
        return {};
    }
    Variant removeAll(Args)
    {
        keys_.clear();
        items_.clear();
        norm_.clear();
        slots_.clear();
        removed_ = 0;
        return {};
    }
    // Buried entries are still counted in keys_, so they are subtracted to give the live count.
    Variant count(Args) { return Variant::longv(int32_t(keys_.size() - removed_)); }
    // Reading a missing key adds it, holding Empty.
    Variant item(Args args)
    {
        long i = find(*args[0]);
        if (i < 0) {
            insert(*args[0], Variant());
            // insert may reindex and compact, but it pushes the new entry last and compaction
            // keeps the order, so the new entry is still at keys_.size() - 1.
            i = long(keys_.size()) - 1;
        }
        return items_[size_t(i)];
    }
    void setItem(Args args, const Variant& value, InvokeKind kind)
    {
        long i = find(*args[0]);
        Variant v = value;
        // A Let through Item stores the object's default value; any other kind, such as a Set,
        // stores the object itself.
        if (kind == InvokeKind::PropertyPut && v.isObject())
            v = defaultValue(v);
        if (i < 0)
            insert(*args[0], v);
        else
            items_[size_t(i)] = v;
    }
    void setKey(Args args, const Variant& key, InvokeKind)
    {
        // Renames entry i in place, keeping its item and its position; the slots are rebuilt
        // because the key's hash changed.
        long i = find(*args[0]);
        if (i < 0)
            raise(VbsError::ElementNotFound);
        // A new key equal to the current one is found at i itself, so it also fails as a key that
        // already exists.
        if (find(key) >= 0)
            raise(VbsError::KeyAlreadyExists);
        keys_[size_t(i)] = key;
        norm_[size_t(i)] = keyFor(key);
        reindex();
    }
    Variant compareMode(Args) { return Variant::longv(textMode_ ? 1 : 0); }
    // The mode can change only while the dictionary is empty.
    void setCompareMode(Args, const Variant& mode, InvokeKind)
    {
        // A dictionary whose entries are all buried counts as empty here.
        if (keys_.size() != removed_)
            raise(VbsError::InvalidProcedureCall);
        long m = valueOf(mode).toLong();
        if (m < 0)
            raise(VbsError::InvalidProcedureCall);
        // Mode 1 selects text mode. Mode 0 or any other non-negative value selects binary mode, so
        // 2 gives binary.
        textMode_ = m == 1;
    }
    Variant hashVal(Args args)
    {
        constexpr uint32_t kHashBuckets = 1201;
        // Uses the same hash as the index, so in text mode keys that differ only in case give the
        // same value, and so do numbers of different types with equal values.
        return Variant::longv(int32_t(Hash()(keyOf(*args[0])) % kHashBuckets));
    }

    // Keys compare by kind and value: strings (folded in text mode), numbers
    // of any type by value, objects by identity.
    struct KeyView {
        // kind is 's' string, 'n' number, 'o' object, 'e' Empty or 'z' Null. keyOf fills only the
        // field that kind uses and leaves the rest zero or empty, so comparing every field is
        // enough.
        char kind;
        double num;
        std::string_view str;
        const void* obj;
    };
    struct Hash {
        size_t operator()(const KeyView& k) const
        {
            switch (k.kind) {
            case 's':
                return std::hash<std::string_view>()(k.str);
            case 'n':
                // keyOf turns numbers of any type into a double, so an Integer 1 and a Double 1
                // hash alike and compare equal.
                return std::hash<double>()(k.num) ^ 0x9e3779b97f4a7c15ull;
            case 'o':
                return std::hash<const void*>()(k.obj);
            default:
                // Empty and Null hash by their kind letter alone, so there is one Empty key and
                // one Null key.
                return size_t(k.kind);
            }
        }
    };
    // A key in its compared form. Its text is a shared string: the key
    // itself, or its folded copy in text mode.
    struct Key {
        char kind;
        uint32_t hash; // kept, so that growing the table hashes nothing again
        double num;
        Variant text;
        const void* obj;
        Key(const KeyView& v, const Variant& original)
            : kind(v.kind)
            , hash(uint32_t(Hash()(v)))
            , num(v.num)
            , obj(v.obj)
        {
            // When keyOf viewed the key's own string, the Key shares that string. In text mode the
            // view points into scratch_, which the next keyOf call overwrites, so that text is
            // copied.
            if (kind == 's')
                text = original.isString() && original.asString().data() == v.str.data() ? original
                                                                                         : Variant::str(v.str);
        }
        operator KeyView() const
        {
            return { kind, num, text.isString() ? std::string_view(text.asString()) : std::string_view(), obj };
        }
    };
    Key keyFor(const Variant& k) const { return Key(keyOf(k), k); }
    struct Eq {
        using is_transparent = void;
        // Eq is transparent, so a stored Key and a KeyView from keyOf compare the same way without
        // first building a Key.
        static bool same(const KeyView& a, const KeyView& b)
        {
            return a.kind == b.kind && a.num == b.num && a.str == b.str && a.obj == b.obj;
        }
        bool operator()(const Key& a, const Key& b) const { return same(a, b); }
        bool operator()(const Key& a, const KeyView& b) const { return same(a, b); }
        bool operator()(const KeyView& a, const Key& b) const { return same(a, b); }
    };

    KeyView keyOf(const Variant& k) const
    {
        switch (k.type()) {
        case vtString:
            // In text mode the key is folded with text::lower into scratch_, so "ABC" and "abc"
            // give equal views; such a view stays valid only until the next call.
            if (!textMode_)
                return { 's', 0, k.asString(), nullptr };
            scratch_ = text::lower(k.asString());
            return { 's', 0, scratch_, nullptr };
        case vtObject:
            return { 'o', 0, {}, k.asObject() };
        case vtEmpty:
            return { 'e', 0, {}, nullptr };
        case vtNull:
            return { 'z', 0, {}, nullptr };
        case vtArray:
            // An array cannot be used as a key.
            raise(VbsError::TypeMismatch);
        default:
            return { 'n', k.toDouble(), {}, nullptr };
        }
    }
    // An open-addressing table of entry numbers; norm_ holds each entry's
    // key in its compared form.
    // Each slot keeps its entry's hash, so that a probe rarely has to look
    // at a key that does not match.
    long find(const Variant& k) const
    {
        // The slots are empty before the first insert and after RemoveAll, and then nothing can be
        // found.
        if (slots_.empty())
            return -1;
        KeyView v = keyOf(k);
        uint32_t h = uint32_t(Hash()(v));
        // The slot count is always a power of two (see reindex), so masking wraps the linear probe
        // around the table.
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            // A free slot ends the search. insert keeps at most half the slots in use, counting
            // buried entries, so a free slot is always reached.
            if (s.entry == kFree)
                return -1;
            // A removed marker is stepped over rather than ending the search, because a key placed
            // after it may lie further along the probe path.
            if (s.entry == kRemoved)
                continue;
            // Checking the stored hash first skips most non-matching keys without reading norm_.
            if (s.hash == h && Eq::same(norm_[size_t(s.entry)], v))
                return s.entry;
        }
    }
    void place(size_t entry)
    {
        size_t mask = slots_.size() - 1;
        uint32_t h = norm_[entry].hash;
        size_t i = h & mask;
        // Takes the first slot whose entry is below zero, which is either free or a removed
        // marker.
        while (slots_[i].entry >= 0)
            i = (i + 1) & mask;
        slots_[i] = { int32_t(entry), h };
    }
    void insert(const Variant& k, const Variant& v)
    {
        // The three vectors grow together, so entry number i means the same entry in each.
        norm_.push_back(keyFor(k));
        keys_.push_back(k);
        items_.push_back(v);
        // Rebuilds once entries would fill more than half the slots. An empty table reindexes to
        // 16 slots on its first insert; the ninth entry in a 16-slot table gives 18 > 16 and grows
        // it to 32.
        if (norm_.size() * 2 > slots_.size())
            reindex();
        else
            place(norm_.size() - 1);
    }
    // A removed entry stays in place, emptied, with its slot marked, until
    // half the entries are removed ones: removing is not a pass over all.
    void bury(size_t entry)
    {
        size_t mask = slots_.size() - 1;
        // The slot is found by entry number, not by key, walking the probe path that starts at the
        // entry's stored hash.
        for (size_t i = norm_[entry].hash & mask;; i = (i + 1) & mask)
            if (slots_[i].entry == int32_t(entry)) {
                slots_[i].entry = kRemoved;
                break;
            }
        keys_[entry].clear();
        items_[entry].clear();
        // keyOf never yields kind 0, so kind 0 marks the entry as buried for reindex.
        norm_[entry] = Key(KeyView { 0, 0, {}, nullptr }, Variant());
        // Example: with 10 entries in keys_, the sixth removal makes 12 > 10 and compacts.
        if (++removed_ * 2 > keys_.size())
            reindex();
    }
    void reindexIfRemoved()
    {
        if (removed_)
            reindex();
    }
    // Drops removed entries and builds the slots again.
    void reindex()
    {
        if (removed_) {
            // Live entries move down in their order, so insertion order survives and Keys and
            // Items still line up.
            size_t w = 0;
            for (size_t r = 0; r < keys_.size(); ++r) {
                if (norm_[r].kind == 0)
                    continue;
                if (w != r) {
                    keys_[w] = std::move(keys_[r]);
                    items_[w] = std::move(items_[r]);
                    norm_[w] = std::move(norm_[r]);
                }
                ++w;
            }
            keys_.resize(w);
            items_.resize(w);
            norm_.resize(w, Key(KeyView { 0, 0, {}, nullptr }, Variant()));
            removed_ = 0;
        }
        if (norm_.size() != keys_.size()) {
            norm_.clear();
            for (auto& k : keys_)
                norm_.push_back(keyFor(k));
        }
        // Uses the smallest power of two, starting at 16, that is at least twice the entry count
        // plus two: 9 entries need 20 and get 32.
        size_t n = 16;
        while (n < norm_.size() * 2 + 2)
            n *= 2;
        slots_.assign(n, Slot { kFree, 0 });
        for (size_t i = 0; i < norm_.size(); ++i)
            place(i);
    }

    // Parallel vectors indexed by entry number, with buried entries in place until reindex runs.
    std::vector<Variant> keys_, items_;
    std::vector<Key> norm_;
    struct Slot {
        int32_t entry;
        uint32_t hash;
    };
    std::vector<Slot> slots_;
    // kFree ends a probe; kRemoved is stepped over by find and reused by place.
    static constexpr int32_t kFree = -1, kRemoved = -2;
    size_t removed_ = 0; // entries removed but still in place
    // mutable because keyOf is const but folds text-mode keys into this buffer.
    mutable std::string scratch_;
    bool textMode_ = false;
};

} // namespace

// A linear search of kHresults; any number not listed, which includes every ordinary VBScript
// error number, comes back unchanged.
int32_t vbsErrorNumber(int32_t hresult)
{
    for (const HresultMapping& m : kHresults)
        if (int32_t(m.hresult) == hresult)
            return int32_t(m.number);
    return hresult;
}

std::string knownText(int32_t n)
{
    std::string text(errorText(n));
    return text.empty() ? "Unknown runtime error" : text;
}

void toVbsError(Error& e)
{
    // Only negative numbers are looked up; non-negative VBScript numbers are left as they are.
    if (e.number >= 0)
        return;
    int32_t n = vbsErrorNumber(e.number);
    // When the number is mapped, the description is replaced with the standard text so that it
    // matches the new number.
    if (n != e.number) {
        e.number = n;
        e.description = knownText(n);
    }
}

Ref<Dispatch> makeErrObject(Runtime* rt)
{
    return Ref<Dispatch>(new ErrObject(rt));
}
Ref<Dispatch> makeDictionary()
{
    return Ref<Dispatch>(new Dictionary);
}

void registerEngineClasses()
{
    // Registration runs once; each later call returns at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    registerClass("Scripting.Dictionary", [] { return makeDictionary(); });
    registerClass("Scripting.FileSystemObject", [] { return makeFileSystemObject(); });
    registerClass("VBScript.RegExp", [] { return makeRegExp(); });
}

} // namespace vbs
