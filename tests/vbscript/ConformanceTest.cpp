// Runs every conformance script through the console host in a fresh folder
// and compares what it printed with the expected output. Expected files hold
// standard output; when the script fails, a line "[exit N]" follows with what
// went to standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> scripts()
{
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(CONFORMANCE_DIR))
        if (e.path().extension() == ".vbs")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Conformance : public testing::TestWithParam<std::string> { };

TEST_P(Conformance, MatchesExpectedOutput)
{
    const std::string name = GetParam();
    const fs::path dir(CONFORMANCE_DIR);
    testsupport::TempDir tmp;
    tmp.write(name + ".vbs", readFile(dir / (name + ".vbs")));
    const std::string input = fs::exists(dir / (name + ".in")) ? readFile(dir / (name + ".in")) : "";
    tmp.write("stdin.txt", input);
    std::string cmd = "cd '" + tmp.path() + "' && '" QUORVEL_VBS "' //nologo " + name
        + ".vbs first \"second arg\" < stdin.txt > stdout.txt 2> stderr.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    int rc = WEXITSTATUS(status);
    std::string actual = tmp.read("stdout.txt");
    if (rc != 0)
        actual += "[exit " + std::to_string(rc) + "]\n" + tmp.read("stderr.txt");
    EXPECT_EQ(readFile(dir / (name + ".out")), actual) << "script " << name << ".vbs";
}

INSTANTIATE_TEST_SUITE_P(Scripts, Conformance, testing::ValuesIn(scripts()),
    [](const testing::TestParamInfo<std::string>& i) { return i.param; });

} // namespace
