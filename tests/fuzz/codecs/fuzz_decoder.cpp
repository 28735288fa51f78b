// libFuzzer entry for one decoder, chosen at build time by QUORVEL_FUZZ_DECODER.
#include "DecoderTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzzcodecs::Decoder decode = fuzzcodecs::decoderNamed(QUORVEL_FUZZ_DECODER);
    fuzzcodecs::decodeOnce(decode, data, size);
    return 0;
}
