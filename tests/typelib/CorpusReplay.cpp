// Replays the type-library fuzzer's corpus without libFuzzer:
//   typelib_corpus_replay FILE...
// A crash, a sanitizer report or an exception other than TypeLibError fails.
#include "fuzz/typelib/TypeLibTarget.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: typelib_corpus_replay FILE...\n";
        return 2;
    }
    for (int k = 1; k < argc; ++k) {
        std::ifstream in(argv[k], std::ios::binary);
        std::ostringstream bytes;
        if (!(bytes << in.rdbuf())) {
            std::cerr << "cannot read " << argv[k] << "\n";
            return 1;
        }
        const std::string data = std::move(bytes).str();
        fuzztypelib::readOnce(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    std::cout << argc - 1 << " files replayed\n";
    return 0;
}
