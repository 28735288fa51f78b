// A highlighter file and a text, split at the first NUL byte: the file is read,
// then every line of the text is coloured, carrying the state from line to line.
#include "platform/editor/SynAnySyn.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto nul = all.find('\0');
    const std::string_view file = all.substr(0, nul);
    const std::string_view text = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);
    TSynAnySyn syn;
    syn.LoadFromText(file);
    std::vector<std::uint8_t> kinds;
    int state = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        kinds.assign(end - start, 0xFF);
        state = syn.Lex(text.data() + start, end - start, state, kinds.data());
        for (auto k : kinds)
            if (k >= TSynAnySyn::KindCount)
                __builtin_trap(); // every byte gets a kind
        if (state >> TSynAnySyn::kStateBits)
            __builtin_trap(); // the state fits its bits
        start = end + 1;
    }
    return 0;
}
