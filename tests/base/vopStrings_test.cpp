#include "base/QuorvelError.h"
#include "base/vopStrings.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vopStrings;

namespace {

struct FindCase {
    const char* name;
    std::size_t (*find)(std::string_view, std::string_view, std::size_t);
    std::string sought, text;
    std::size_t start, expected;
};

TEST(vopStrings, ForwardSearchWithAndWithoutCase)
{
    const FindCase cases[] = {
        { "nocase finds other case", FindFromNoCase, "ABC", "xabcx", 1, 2 },
        { "exact misses other case", FindFrom, "ABC", "xabcx", 1, 0 },
        { "empty sought", FindFrom, "", "abc", 1, 0 },
        { "empty text", FindFrom, "a", "", 1, 0 },
        { "from start position", FindFrom, "ab", "abxab", 2, 4 },
        { "start is the match", FindFrom, "ab", "abxab", 4, 4 },
        { "too little room left", FindFrom, "ab", "abxab", 5, 0 },
        { "start beyond the text", FindFrom, "a", "abc", 10, 0 },
        { "sought longer than text", FindFrom, "abcd", "abc", 1, 0 },
        { "cyrillic capitals", FindFromNoCase, "\xC0\xC1", "x\xE0\xE1", 1, 2 },
        { "yo and its capital", FindFromNoCase, "\xA8", "\xB8", 1, 1 },
        { "E0 to FF map 20 down", FindFromNoCase, "\xD7", "\xF7", 1, 1 },
        { "bytes without case stay apart", FindFromNoCase, "\x80", "\x81", 1, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.find(c.sought, c.text, c.start), c.expected) << c.name;
}

// Long texts are searched many places at a time: every start, every length of
// the text sought and every place of a match must give what a plain scan gives.
TEST(vopStrings, ForwardSearchOverLongTextsAgreesWithAPlainScan)
{
    auto plain = [](std::string_view sought, std::string_view text, std::size_t start, bool noCase) -> std::size_t {
        if (sought.empty())
            return 0;
        for (std::size_t i = start - 1; i + sought.size() <= text.size(); ++i)
            if (noCase ? SameText(text.substr(i, sought.size()), sought) : text.substr(i, sought.size()) == sought)
                return i + 1;
        return 0;
    };
    // Few different bytes, both cases and Cyrillic letters: near misses everywhere.
    const std::string alphabet = "aAbB\xE0\xC0\xB8\xA8<";
    std::uint32_t seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 400; ++round) {
        std::string text(next() % 70, ' ');
        for (char& c : text)
            c = alphabet[next() % alphabet.size()];
        std::string sought(1 + next() % 4, ' ');
        for (char& c : sought)
            c = alphabet[next() % alphabet.size()];
        for (std::size_t start = 1; start <= text.size() + 1; start += 1 + next() % 5) {
            ASSERT_EQ(FindFrom(sought, text, start), plain(sought, text, start, false)) << text << " / " << sought;
            ASSERT_EQ(FindFromNoCase(sought, text, start), plain(sought, text, start, true)) << text << " / " << sought;
        }
    }
    // Each byte matches exactly the bytes the case table gives the same capital.
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            const std::string a(1, char(x)), b(40, char(y));
            ASSERT_EQ(FindFromNoCase(a, b, 1) != 0, UpCase(x) == UpCase(y)) << x << " " << y;
        }
}

TEST(vopStrings, BackwardSearch)
{
    EXPECT_EQ(FindLast("\\", "C:\\a\\b"), 5u);
    EXPECT_EQ(FindLast("x", "C:\\a\\b"), 0u);
    EXPECT_EQ(FindLast("", "abc"), 0u);
    const std::string xml = "<item>a</item><item>b</ITEM>";
    EXPECT_EQ(FindLastNoCase("</item>", xml), xml.size() - 6);
    EXPECT_EQ(FindLast("</item>", xml), 8u);
    // Only occurrences that end before the position count.
    EXPECT_EQ(FindLastBefore("ab", "abab", 4), 1u);
    EXPECT_EQ(FindLastBefore("ab", "abab", 5), 3u);
    EXPECT_EQ(FindLastBefore("AB", "abab", 1), 0u);
}

TEST(vopStrings, CaseTableIsCodePage1251NotLocale)
{
    EXPECT_EQ(UpperCase("abc\xE0\xFF\xB8\x83\xBC"), "ABC\xC0\xDF\xA8\x81\xA3");
    EXPECT_EQ(LowerCase("ABC\xC0\xDF\xA8\x81\xA3"), "abc\xE0\xFF\xB8\x83\xBC");
    EXPECT_EQ(UpperCase("\xB5\xD7\x01"), "\xB5\xD7\x01");
    EXPECT_TRUE(SameText("[SETTINGS]", "[settings]"));
    EXPECT_FALSE(SameText("a", "ab"));
}

TEST(vopStrings, WholeFilesKeepEveryByte)
{
    testsupport::TempDir dir;
    const std::string bytes("a\r\nb\0c\xFF\xFE\n", 9);
    WriteFileText(dir.file("f.bin"), bytes);
    EXPECT_EQ(ReadFileText(dir.file("f.bin")), bytes);
    WriteFileText(dir.file("f.bin"), "");
    EXPECT_EQ(dir.read("f.bin"), "");

    // One buffer for file after file: each read gives that file alone.
    std::string buffer;
    dir.write("big.txt", std::string(100000, 'x'));
    ReadFileInto(dir.file("big.txt"), buffer);
    EXPECT_EQ(buffer.size(), 100000u);
    ReadFileInto(dir.file("f.bin"), buffer);
    EXPECT_EQ(buffer, "");
    dir.write("small.txt", "abc");
    ReadFileInto(dir.file("small.txt"), buffer);
    EXPECT_EQ(buffer, "abc");

    // Files of the kernel's report no size and come a page at a time: read on
    // to their end all the same.
    const std::string maps = ReadFileText("/proc/self/maps");
    EXPECT_GT(maps.size(), 4096u);
    EXPECT_EQ(maps.back(), '\n');
}

TEST(vopStrings, FileErrorsNameThePath)
{
    testsupport::TempDir dir;
    const std::string missing = dir.file("none/x.txt");
    try {
        ReadFileText(missing);
        FAIL();
    } catch (const QuorvelError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
    try {
        WriteFileText(missing, "x");
        FAIL();
    } catch (const QuorvelError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot save " + missing + ": No such file or directory");
    }
    EXPECT_THROW(ReadFileText(dir.path()), QuorvelError);
}

// Reads the path in a child process, which a read that never ends cannot
// keep for long: the error's message, or what went wrong instead.
std::string readError(const std::string& path, Opening opening)
{
    constexpr unsigned kPatience = 20; // seconds; a read that waits for ever is ended
    return testsupport::textFromChild(
        [&] {
            ::alarm(kPatience);
            std::string message = "no error";
            try {
                std::string text;
                ReadFileInto(path, text, opening);
            } catch (const QuorvelError& e) {
                message = e.what();
            }
            return message;
        },
        "the read never ended");
}

TEST(vopStrings, OnlyRegularFilesAreRead)
{
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    dir.mkdir("folder");

    const std::string notAFile = ": it is not a regular file (a pipe, socket or device)";
    const std::pair<std::string, std::string> cases[] = {
        { dir.file("fifo"), notAFile },
        { socketPath, notAFile },
        { "/dev/null", notAFile },
        { dir.file("folder"), ": it is a folder" },
    };
    // A path a walk has listed is opened without a look first, and refused
    // the same way.
    for (const Opening opening : { Opening::LookFirst, Opening::Listed })
        for (const auto& [path, why] : cases)
            EXPECT_EQ(readError(path, opening), "Cannot open file " + path + why) << int(opening);
    ::close(sock);
}

TEST(vopStrings, FailedWriteKeepsTheOldContents)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write read-only files";
    testsupport::TempDir dir;
    dir.write("ro.txt", "old");
    ::chmod(dir.file("ro.txt").c_str(), 0444);
    EXPECT_THROW(WriteFileText(dir.file("ro.txt"), "new"), QuorvelError);
    EXPECT_EQ(dir.read("ro.txt"), "old");
}

TEST(vopStrings, DevicesAreWrittenNotReplacedAndWriteErrorsReported)
{
    struct stat st { };
    if (::stat("/dev/full", &st) != 0)
        GTEST_SKIP() << "no /dev/full";
    EXPECT_THROW(WriteFileText("/dev/full", "x"), QuorvelError);
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(vopStrings, WriteKeepsModeAndFollowsLinks)
{
    testsupport::TempDir dir;
    dir.write("real.txt", "old");
    ::chmod(dir.file("real.txt").c_str(), 0640);
    ASSERT_EQ(::symlink("real.txt", dir.file("link.txt").c_str()), 0);
    WriteFileText(dir.file("link.txt"), "new");
    EXPECT_EQ(dir.read("real.txt"), "new");
    struct stat st { };
    ASSERT_EQ(::lstat(dir.file("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(dir.file("real.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(vopStrings, LongPathOfExistingFilesOnly)
{
    testsupport::TempDir dir;
    dir.write("sub/page.htm", "x");
    EXPECT_EQ(LongPathOf(dir.file("sub/../sub/./page.htm")), dir.file("sub/page.htm"));
    EXPECT_EQ(LongPathOf(dir.file("sub/none.htm")), "");
    EXPECT_EQ(LongPathOf(dir.file("sub")), "");
    EXPECT_EQ(LongPathOf(""), "");
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(dir.file("sub").c_str()), 0);
    EXPECT_EQ(LongPathOf("page.htm"), dir.file("sub/page.htm"));
    ASSERT_EQ(::chdir(cwd), 0);
}

TEST(vopStrings, LinesEndAtCrLfOrEither)
{
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string> { "a", "b", "c", "d" }));
    EXPECT_EQ(SplitLines("a\r\n"), (std::vector<std::string> { "a" }));
    EXPECT_EQ(SplitLines("\r\n\r\n"), (std::vector<std::string> { "", "" }));
    EXPECT_EQ(SplitLines("a\n\rb"), (std::vector<std::string> { "a", "", "b" }));
    EXPECT_TRUE(SplitLines("").empty());
    EXPECT_EQ(JoinLines({ "a", "" }), "a\r\n\r\n");
    testsupport::TempDir dir;
    EXPECT_TRUE(LoadLines(dir.file("absent.txt")).empty());
}

} // namespace
