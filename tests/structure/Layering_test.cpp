#include "Layering.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Layering, NoIncludeReachesUpOrAcross)
{
    const auto found = layering::violations(QUORVEL_SOURCE_ROOT);
    for (const auto& v : found)
        ADD_FAILURE() << v;
    EXPECT_TRUE(found.empty());
}

// Each wrong include of a small tree is found, and nothing else.
TEST(Layering, FindsEachKindOfWrongInclude)
{
    testsupport::TempDir src;
    struct Case {
        const char* file;
        const char* include;
        bool wrong;
    };
    const Case cases[] = {
        { "platform/editor/A.cpp", "base/vopStrings.h", true },
        { "platform/editor/B.cpp", "filetools/FilePanel.h", true },
        { "platform/editor/C.cpp", "platform/regex/Regex.h", false },
        { "base/D.cpp", "browser/BrowserTab.h", true },
        { "base/E.cpp", "shell/QuorvelF.h", true },
        { "base/F.cpp", "platform/text/CaseTable.h", false },
        { "filetools/G.cpp", "shell/QuorvelF.h", true },
        { "filetools/H.cpp", "scripting/ScriptHost.h", true },
        { "filetools/I.cpp", "base/Workbench.h", false },
        { "filetools/J.cpp", "filetools/Thumbnails.h", false },
        { "shell/K.cpp", "browser/BrowserTab.h", false },
        { "shell/L.cpp", "Local.h", false },
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        src.write(c.file, std::string("#include <string>\n#include \"") + c.include + "\"\n");
        if (c.wrong)
            expected.push_back(std::string(c.file) + ": " + c.include);
    }
    auto found = layering::violations(src.path());
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

} // namespace
