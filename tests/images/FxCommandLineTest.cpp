#include "images/FxCommandLine.h"
#include "PictureHelpers.h"
#include "images/ImageFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sstream>

using images::Bitmap24;
using images::Rgb;

namespace {

struct FxRun {
    int code;
    std::string out, err;
};

FxRun fx(std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int code = images::RunFxCommandLine(args, out, err);
    return { code, out.str(), err.str() };
}

} // namespace

TEST(FxCommandLine, AppliesAnEffectBetweenFormats)
{
    testsupport::TempDir dir;
    images::SaveImage(dir.file("in.bmp"), testpictures::plain(4, 2, { 255, 0, 0 }));
    const FxRun run = fx({ "grayscale", dir.file("in.bmp"), dir.file("out.png") });
    ASSERT_EQ(run.code, 0) << run.err;
    Bitmap24 out;
    ASSERT_TRUE(images::LoadImage(dir.file("out.png"), out));
    EXPECT_EQ(out, testpictures::plain(4, 2, { 28, 28, 28 }));

    ASSERT_EQ(fx({ "turn-right", dir.file("in.bmp"), dir.file("turned.gif") }).code, 0);
    ASSERT_TRUE(images::LoadImage(dir.file("turned.gif"), out));
    EXPECT_EQ(out.width(), 2);
    EXPECT_EQ(out.height(), 4);

    ASSERT_EQ(fx({ "posterize", "100", dir.file("in.bmp"), dir.file("p.bmp") }).code, 0);
    ASSERT_TRUE(images::LoadImage(dir.file("p.bmp"), out));
    EXPECT_EQ(out.rgbAt(0, 0), (Rgb { 255, 0, 0 }));

    ASSERT_EQ(fx({ "resample-width", "8", dir.file("in.bmp"), dir.file("r.png") }).code, 0);
    ASSERT_TRUE(images::LoadImage(dir.file("r.png"), out));
    EXPECT_EQ(out.width(), 8);
    EXPECT_EQ(out.height(), 4);
}

TEST(FxCommandLine, EveryListedEffectRunsWithItsDefaults)
{
    testsupport::TempDir dir;
    images::SaveImage(dir.file("in.png"), testpictures::noise(30, 20));
    const FxRun list = fx({ "--list" });
    ASSERT_EQ(list.code, 0);
    std::istringstream lines(list.out);
    std::string line;
    int effects = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == ' ')
            continue;
        std::istringstream words(line);
        std::vector<std::string> args;
        std::string word;
        while (words >> word) {
            if (word[0] == '[')
                continue;
            // Arguments without a default get a value that suits them.
            if (word == "KERNEL")
                word = "3";
            else if (word == "WIDTH" || word == "HEIGHT")
                word = "12";
            else if (word == "FILTER")
                word = "mitchell";
            args.push_back(word);
        }
        if (args.empty())
            continue;
        ++effects;
        args.push_back(dir.file("in.png"));
        args.push_back(dir.file("out.bmp"));
        const FxRun run = fx(args);
        EXPECT_EQ(run.code, 0) << line << ": " << run.err;
    }
    EXPECT_GE(effects, 38) << "every command of the image menu is listed";
}

TEST(FxCommandLine, BadArgumentsExitWithTwo)
{
    testsupport::TempDir dir;
    images::SaveImage(dir.file("in.png"), testpictures::noise(5, 5));
    const std::string in = dir.file("in.png");
    const std::string out = dir.file("out.png");
    const std::vector<std::vector<std::string>> cases = {
        {},
        { "sparkle", in, out },
        { "posterize", "300", in, out },
        { "posterize", "abc", in, out },
        { "posterize", "100", "7", in, out },
        { "grayscale", in },
        { "grayscale", in, dir.file("out.jpeg") },
        { "filter", in, out },
        { "mask-oval", "#12345G", in, out },
        { "--bmp-bits", "3", "grayscale", in, out },
    };
    for (const auto& args : cases) {
        const FxRun run = fx(args);
        EXPECT_EQ(run.code, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(run.err.find("quorvel-fx: "), std::string::npos);
    }
    EXPECT_FALSE(dir.exists("out.png"));

    const FxRun missing = fx({ "invert", dir.file("none.png"), out });
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("none.png"), std::string::npos) << missing.err;
}
