// Replays fuzz corpus files through a decoder without libFuzzer:
//   codecs_corpus_replay DECODER FILE...
#include "fuzz/codecs/DecoderTarget.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

// Decodes each file named after the decoder name once with that decoder, so fuzz corpus inputs can
// be rerun as an ordinary program. It exits with 2 when fewer than two arguments follow the
// program name or the decoder name is unknown. It exits with 1 at the first file it cannot open,
// after the files before it have already been decoded. Otherwise it prints how many files it
// replayed and returns 0.
int main(int argc, char** argv)
{
    if (argc < 3 || !fuzzcodecs::decoderNamed(argv[1])) {
        std::cerr << "usage: codecs_corpus_replay png|jpeg|gif|bmp|ico FILE...\n";
        return 2;
    }
    const fuzzcodecs::Decoder decode = fuzzcodecs::decoderNamed(argv[1]);
    int replayed = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[i] << "\n";
            return 1;
        }
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fuzzcodecs::decodeOnce(decode, bytes.data(), bytes.size());
        ++replayed;
    }
    std::cout << replayed << " files replayed\n";
    return 0;
}
