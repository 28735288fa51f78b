// libFuzzer entry of the type-library reader. Run e.g.
//   build-fuzz/fuzz/typelib_fuzz -max_total_time=300 /tmp/typelib-corpus tests/fuzz/typelib/corpus
// The corpus is replayed without libFuzzer as an ordinary test (tests/typelib).
#include "TypeLibTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzztypelib::readOnce(data, size);
    return 0;
}
