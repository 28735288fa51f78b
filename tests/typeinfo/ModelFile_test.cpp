#include "typeinfo/ModelFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace models;

namespace {

// The tree as its nodes' levels and texts in tree order, which fixes its shape.
std::string shape(const ModelRead& read)
{
    std::string s;
    for (const ModelNode& n : read.nodes) {
        EXPECT_EQ(n.level, n.parent < 0 ? 0 : read.nodes[size_t(n.parent)].level + 1);
        s += (s.empty() ? "" : " ") + std::to_string(n.level) + n.text;
    }
    return s;
}

} // namespace

TEST(ModelFile, ReadingPlacesLinesByTheirIndentation)
{
    struct Case {
        const char* text;
        const char* shape;
        const char* error;
    };
    const Case cases[] = {
        { "a\r\n\tb\r\n\t\tc\r\n\td\r\ne\r\n", "0a 1b 2c 1d 0e", "" },
        { "a\n b\n  c\n d\ne", "0a 1b 2c 1d 0e", "" }, // blanks count like tabs
        { "a\n\t b\n \tc", "0a", "Invalid level (2) for item \"b\"" }, // one each, mixed or not
        { "a\r b\r\t c", "0a 1b 2c", "" }, // CR alone ends a line too
        { "a\n\tb\n\t\tc\n\t\t\td\n\te", "0a 1b 2c 3d 1e", "" }, // from depth 3 back to 1
        { "a\n\t\tb\nc", "0a", "Invalid level (2) for item \"b\"" },
        { "\t\ta\n\t\tb", "0a", "Invalid level (2) for item \"b\"" }, // the first line is top-level whatever its depth
        { "\na\n\tb\n\n\tc", "0 0a 1b 0 1c", "" }, // empty lines are nodes of depth 0
        { "Visible: BOOL\n\tName(x) ", "0Visible: BOOL 1Name(x) ", "" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ModelRead read = ReadModelText(c.text);
        EXPECT_EQ(shape(read), c.shape);
        EXPECT_EQ(read.error, c.error);
    }
}

TEST(ModelFile, WritingIndentsWithTabsAndEndsEveryLine)
{
    EXPECT_EQ(WriteModel({ { 0, "QuvFix" }, { 1, "Enum" }, { 2, "PenColor" }, { 1, "Dispatch" }, { 0, "" } }),
        "QuvFix\r\n\tEnum\r\n\t\tPenColor\r\n\tDispatch\r\n\r\n");
    EXPECT_EQ(WriteModel({}), "");
    // Reading what was written gives the same tree.
    const std::string text = "a\r\n\tb\r\n\t\tc\r\n\td\r\n";
    std::vector<std::pair<int, std::string>> nodes;
    for (const ModelNode& n : ReadModelText(text).nodes)
        nodes.emplace_back(n.level, n.text);
    EXPECT_EQ(WriteModel(nodes), text);
}

TEST(ModelFile, SavedNamesEndInTxt)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/home/u/models/word.lib", "/home/u/models/word.txt" },
        { "/home/u/models/word", "/home/u/models/word.txt" },
        { "/home/u/my.models/word", "/home/u/my.models/word.txt" },
        { "/home/u/models/word.txt", "/home/u/models/word.txt" },
        { "/home/u/models/a.b.c", "/home/u/models/a.b.txt" },
    };
    for (const auto& [chosen, saved] : cases)
        EXPECT_EQ(ModelFileName(chosen), saved);
}

TEST(ModelFile, ShippedModelsReadWithoutErrors)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVEL_MODELS_DIR)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const ModelRead read = ReadModelText(text.str());
        EXPECT_EQ(read.error, "");
        EXPECT_GT(read.nodes.size(), 10u);
        ++count;
    }
    EXPECT_GE(count, 4);
}
