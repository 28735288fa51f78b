#include "base/vopStrings.h"

#include "base/QuorvelError.h"
#include "platform/memory/UnsetBytes.h"
#include "platform/text/ByteSearch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vopStrings {

namespace {

template <typename Eq> bool matchesAt(std::string_view sought, std::string_view text, std::size_t at, Eq eq)
{
    for (std::size_t k = 0; k < sought.size(); ++k)
        if (!eq(text[at + k], sought[k]))
            return false;
    return true;
}

std::size_t findForward(std::string_view sought, std::string_view text, std::size_t start, bool ignoreCase)
{
    const std::size_t at = textcase::FindBytes(sought, text, start < 1 ? 0 : start - 1, ignoreCase);
    return at == std::string_view::npos ? 0 : at + 1;
}

template <typename Eq> std::size_t findBackward(std::string_view sought, std::string_view text, Eq eq)
{
    if (sought.empty() || text.empty() || sought.size() > text.size())
        return 0;
    for (std::size_t i = text.size() - sought.size() + 1; i-- > 0;)
        if (matchesAt(sought, text, i, eq))
            return i + 1;
    return 0;
}

bool exactEq(char a, char b)
{
    return a == b;
}
bool noCaseEq(char a, char b)
{
    return UpCase(static_cast<unsigned char>(a)) == UpCase(static_cast<unsigned char>(b));
}

QuorvelError notAFile(const std::string& path, const struct stat& st)
{
    return QuorvelError("Cannot open file " + path
        + (S_ISDIR(st.st_mode) ? ": it is a folder" : ": it is not a regular file (a pipe, socket or device)"));
}

} // namespace

std::size_t FindFrom(std::string_view sought, std::string_view text, std::size_t start)
{
    return findForward(sought, text, start, false);
}

std::size_t FindFromNoCase(std::string_view sought, std::string_view text, std::size_t start)
{
    return findForward(sought, text, start, true);
}

std::size_t FindLast(std::string_view sought, std::string_view text)
{
    return findBackward(sought, text, exactEq);
}

std::size_t FindLastNoCase(std::string_view sought, std::string_view text)
{
    return findBackward(sought, text, noCaseEq);
}

std::size_t FindLastBefore(std::string_view sought, std::string_view text, std::size_t position)
{
    if (position <= 1)
        return 0;
    return FindLastNoCase(sought, text.substr(0, std::min(text.size(), position - 1)));
}

FileReader::FileReader(const std::string& path, Opening opening)
    : path_(path)
{
    // Only regular files: a pipe or a device may never end, and opening one
    // may already do something. A path not just listed by a walk is looked at
    // before it is opened, and the open does not wait, should it have been
    // swapped in the meantime.
    struct stat st { };
    if (opening == Opening::LookFirst && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw notAFile(path, st);
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        // A socket cannot be opened at all: say why all the same.
        if (opening == Opening::Listed && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw notAFile(path, st);
        throw QuorvelError("Cannot open file " + path);
    }
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw notAFile(path, st);
    }
    size_ = static_cast<std::size_t>(st.st_size);
}

FileReader::~FileReader()
{
    ::close(fd_);
}

std::size_t FileReader::read(char* to, std::size_t room)
{
    for (;;) {
        const ssize_t n = ::read(fd_, to, room);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw QuorvelError("Cannot open file " + path_);
    }
}

void FileReader::readPieces(const std::function<void(std::string_view)>& put)
{
    // Small beside a large file, large enough that a piece costs little.
    constexpr std::size_t kPieceBytes = std::size_t(1) << 18;
    std::vector<char> piece(kPieceBytes);
    for (std::size_t n = read(piece.data(), piece.size()); n > 0; n = read(piece.data(), piece.size()))
        put(std::string_view(piece.data(), n));
}

namespace {

// The pieces a file is read on in once the room made for its size is full.
constexpr std::size_t kReadChunk = std::size_t(1) << 16;

// Reads into [to, to + room) until it is full, the file ends, or the file's
// size at opening is reached: a file that did not change takes one read.
std::size_t readUpTo(FileReader& file, char* to, std::size_t room)
{
    std::size_t used = 0;
    while (used < room) {
        const std::size_t n = file.read(to + used, room - used);
        if (n == 0)
            break;
        used += n;
        if (used == file.size())
            break;
    }
    return used;
}

} // namespace

void ReadFileInto(const std::string& path, std::string& text, Opening opening)
{
    FileReader file(path, opening);
    // Read straight into the result (the program's allocator gives a large
    // one huge pages), with room for one byte more than its size: a read that
    // brings exactly the size and leaves the extra byte empty is the end of
    // the file. Files of the kernel's that report no size and a file that grew
    // fill the room and read on to the end.
    const std::size_t room = file.size() + 1;
    const std::size_t used
        = largeblocks::fillUnset(text, room, [&file](char* to, std::size_t size) { return readUpTo(file, to, size); });
    if (used < room)
        return;
    char chunk[kReadChunk];
    for (std::size_t n = file.read(chunk, sizeof chunk); n > 0; n = file.read(chunk, sizeof chunk))
        text.append(chunk, n);
}

std::string ReadFileText(const std::string& path)
{
    std::string text;
    ReadFileInto(path, text);
    return text;
}

std::string LongPathOf(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty())
        return {};
    fs::path p(path);
    auto status = fs::status(p, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status))
        return {};
    fs::path absolute = fs::absolute(p, ec);
    if (ec)
        return {};
    return absolute.lexically_normal().string();
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineBreak, bool finalBreak)
{
    std::size_t size = 0;
    for (const auto& l : lines)
        size += l.size() + lineBreak.size();
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (finalBreak || i + 1 < lines.size())
            text += lineBreak;
    }
    return text;
}

std::vector<std::string> LoadLines(const std::string& path)
{
    if (::access(path.c_str(), F_OK) != 0)
        return {};
    return SplitLines(ReadFileText(path));
}

void SaveLines(const std::string& path, const std::vector<std::string>& lines)
{
    WriteFileText(path, JoinLines(lines));
}

} // namespace vopStrings
