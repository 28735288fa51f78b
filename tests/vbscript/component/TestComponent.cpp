// A component library for the tests of creation by ProgID: "qvtest.Lister"
// splits a text into a collection.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/automation/Dispatch.h"

using namespace automation;

namespace {

// Serves a single member, List, under dispatch id 1; any other name or id is rejected.
class Lister : public Dispatch {
public:
    DispId getIdOfName(std::string_view name) override { return iequals(name, "List") ? 1 : kDispIdUnknown; }
    void invoke(DispId id, InvokeKind, Args args, Variant* result) override
    {
        if (id != 1)
            throwNoMember();
        requireArgs(args, 1, 1);
        std::string text = args[0]->toString();
        Ref<Collection> c(new Collection);
        // Splits at each comma, keeping empty pieces: "a,,b" gives "a", "", "b", and "a," gives
        // "a" and "", since the last search from past the end finds nothing. When no comma is
        // found, substr takes the rest; empty text gives an empty collection.
        size_t start = 0;
        // text never changes in the loop, so this only tests for empty input; the break ends it.
        while (!text.empty()) {
            size_t comma = text.find(',', start);
            c->add(Variant::str(text.substr(start, comma - start)));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        setResult(result, Variant::object(c.get()));
    }
};

} // namespace

extern "C" {

// Only the class name Lister creates an object, handed back with one reference added; any other
// name returns the error code and leaves out unset.
__attribute__((visibility("default"))) int32_t QuorvelCreateObject(const char* className, Dispatch** out)
{
    if (!iequals(className, "Lister"))
        return int32_t(0x80040154);
    *out = new Lister;
    (*out)->addRef();
    return 0;
}
// The other exports are fixed answers: DllGetClassObject clears out when given one and always
// returns an error code.
__attribute__((visibility("default"))) int32_t DllCanUnloadNow()
{
    return 1;
}
__attribute__((visibility("default"))) int32_t DllGetClassObject(const void*, const void*, void** out)
{
    if (out)
        *out = nullptr;
    return int32_t(0x80040111);
}
__attribute__((visibility("default"))) int32_t DllRegisterServer()
{
    return 0;
}
__attribute__((visibility("default"))) int32_t DllUnregisterServer()
{
    return 0;
}
}
