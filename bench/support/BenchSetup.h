#pragma once
// The start every benchmark shares: output printed as it comes, no display
// needed, and a page highlighter built from the data folder's files.
#include "platform/editor/SynAnySyn.h"
#include "platform/editor/SynMultiSyn.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace benchsupport {

// Line-buffered output, and the offscreen platform unless another one is
// chosen (an empty choice counts as none).
inline void prepareHeadless()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// The data folder named first on the command line; without it, a usage line
// on standard error and nothing.
inline std::optional<std::string> dataFolder(int argc, char** argv, const char* name, const char* more)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER [%s]\n", name, more);
        return std::nullopt;
    }
    return std::string(argv[1]);
}

// HTML with another language inside it, both read from the data folder's
// highlighter files, as the program colours such a page.
struct PageHighlighter {
    PageHighlighter(const std::string& data, const char* innerName, const char* open, const char* close)
        : multi(outer, inner)
    {
        outer.LoadFromFile(data + "/highlighters/html.ini");
        inner.LoadFromFile(data + "/highlighters/" + innerName + ".ini");
        multi.setScheme(open, close);
    }
    TSynAnySyn outer, inner;
    TSynMultiSyn multi;
};

} // namespace benchsupport
