// Scripting.FileSystemObject with the members web authors use: files,
// folders, text streams and path names. Paths use "/".
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "platform/automation/Members.h"
#include "platform/vbscript/Runtime.h"
#include "platform/vbscript/Text.h"

namespace vbs {

using namespace automation;
namespace fs = std::filesystem;

namespace {

// Converts argument i to text through valueOf. Callers use it only for arguments that the member
// table requires or that they have checked are present.
std::string argText(Args args, size_t i)
{
    return valueOf(*args[i]).toText();
}

// Turns a time_t into a date number. The local calendar date comes from dateFromParts, and the
// time of day is added as a fraction of 86400 seconds. For example, 18:00:00 adds 64800 / 86400 =
// 0.75.
double dateOfTime(time_t t)
{
    tm lt;
    localtime_r(&t, &lt);
    return dateFromParts(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday)
        + (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 86400.0;
}

// Makes p absolute and lexically normal. An empty p stands for the current directory, and trailing
// slashes are dropped unless the result is just "/". For example, "a/./b/" with current directory
// "/home" gives "/home/a/b". Errors from fs::absolute are not reported.
std::string absolute(const std::string& p)
{
    std::error_code ec;
    fs::path a = fs::absolute(p.empty() ? "." : p, ec);
    std::string s = a.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Returns the last path part after stripping trailing slashes. "dir/file.txt/" gives "file.txt", a
// name without "/" comes back whole, and "/" gives "".
std::string fileName(const std::string& p)
{
    std::string s = p;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    size_t k = s.rfind('/');
    return k == std::string::npos ? s : s.substr(k + 1);
}

// Returns everything before the last "/" once trailing slashes are gone. A bare name gives "", a
// child of the root such as "/tmp" gives "/", and "a/b/c" gives "a/b". Callers that need a folder
// to test turn "" into ".".
std::string parentOf(const std::string& p)
{
    std::string s = p;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    size_t k = s.rfind('/');
    if (k == std::string::npos)
        return "";
    if (k == 0)
        return "/";
    return s.substr(0, k);
}

// stat follows symbolic links, so a link to a regular file counts as a file and a link to a
// directory counts as a folder. A failed stat, such as a missing path, gives false.
bool isFile(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool isDir(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Declared ahead because FileItem's ParentFolder, Files and SubFolders build new items.
Variant makeFile(const std::string& path);
Variant makeFolder(const std::string& path);

// The Files and SubFolders of a folder: items by name, counted, enumerable.
class NamedList : public TableDispatch<NamedList> {
public:
    // names and items are parallel: items[i] is the object named names[i].
    NamedList(std::vector<std::string> names, std::vector<Variant> items)
        : names_(std::move(names))
        , items_(std::move(items))
    {
    }
    // For Each walks the items in their stored order, which listing() sorts by name.
    Ref<Enumerator> newEnum() override { return Ref<Enumerator>(new VectorEnumerator(items_)); }

    static const MemberTable<NamedList>& members()
    {
        using L = NamedList;
        static const MemberTable<L> t { { { "Item", 1, 1, &L::item }, { "Count", 0, 0, &L::count } }, "Item" };
        return t;
    }

private:
    // Searches linearly with an exact, case-sensitive comparison of names. An unknown name raises
    // FileNotFound.
    Variant item(Args args)
    {
        const std::string key = argText(args, 0);
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == key)
                return items_[i];
        raise(VbsError::FileNotFound);
    }
    Variant count(Args) { return Variant::longv(int32_t(items_.size())); }

    std::vector<std::string> names_;
    std::vector<Variant> items_;
};

// Bits combined by attributes(). For example, a read-only hidden file gives 32 | 1 | 2 = 35.
constexpr int32_t kAttrReadOnly = 1, kAttrHidden = 2, kAttrDirectory = 16, kAttrArchive = 32;

// A File or a Folder: the two share most members; a folder adds its Files
// and SubFolders.
class FileItem : public TableDispatch<FileItem> {
public:
    // The path is kept as given. FileSystemObject passes absolute paths, and listing passes folder
    // + "/" + name. folder_ selects the member table and which error a missing path raises.
    FileItem(std::string path, bool folder)
        : path_(std::move(path))
        , folder_(folder)
    {
    }
    std::string typeName() const override { return folder_ ? "Folder" : "File"; }

    // The class-wide table is the file set. Each object's own table comes from table(), so Files
    // and SubFolders exist only on folders.
    static const MemberTable<FileItem>& members() { return fileMembers(); }

protected:
    const MemberTable<FileItem>& table() const override { return folder_ ? folderMembers() : fileMembers(); }

private:
    using F = FileItem;
    static const MemberTable<F>& fileMembers()
    {
        // Name has a setter (rename) as well as a getter. ShortName returns the same as Name.
        // Delete accepts one argument but ignores it.
        static const MemberTable<F> t {
            {
                { "Path", 0, 0, &F::path },
                { "Name", 0, 0, &F::name, &F::rename },
                { "Size", 0, 0, &F::size },
                { "DateLastModified", 0, 0, &F::dateLastModified },
                { "ParentFolder", 0, 0, &F::parentFolder },
                { "DateCreated", 0, 0, &F::dateCreated },
                { "DateLastAccessed", 0, 0, &F::dateLastAccessed },
                { "Type", 0, 0, &F::type },
                { "Delete", 0, 1, &F::remove },
                { "IsRootFolder", 0, 0, &F::isRootFolder },
                { "ShortName", 0, 0, &F::name },
                { "Attributes", 0, 0, &F::attributes },
            },
            "Path",
        };
        return t;
    }
    static const MemberTable<F>& folderMembers()
    {
        // The folder table starts from every file member and adds Files and SubFolders.
        static const MemberTable<F> t { fileMembers(),
            { { "Files", 0, 0, &F::files }, { "SubFolders", 0, 0, &F::subFolders } } };
        return t;
    }

    // Stats the path afresh on every call. It raises PathNotFound for a folder or FileNotFound for
    // a file that is gone, so disk facts are never cached in the item.
    struct stat need() const
    {
        struct stat st;
        if (::stat(path_.c_str(), &st) != 0)
            raise(folder_ ? VbsError::PathNotFound : VbsError::FileNotFound);
        return st;
    }
    Variant path(Args) { return Variant::str(path_); }
    Variant name(Args) { return Variant::str(fileName(path_)); }
    // Renames within the same folder: the new path is parent + "/" + new name. An existing target
    // raises FileAlreadyExists instead of being replaced, and a failed rename raises
    // PermissionDenied. path_ changes only on success.
    void rename(Args, const Variant& value, InvokeKind)
    {
        std::string to = parentOf(path_) + "/" + valueOf(value).toText();
        if (::access(to.c_str(), F_OK) == 0)
            raise(VbsError::FileAlreadyExists);
        if (::rename(path_.c_str(), to.c_str()) != 0)
            raise(VbsError::PermissionDenied);
        path_ = to;
    }
    // A folder's size is the sum of the files below it.
    Variant size(Args)
    {
        // need() runs first, so a missing file or folder raises before any summing.
        const struct stat st = need();
        if (!folder_)
            return Variant::dbl(double(st.st_size));
        // The recursive walk skips unreadable directories and stops at the first iteration error.
        // Only regular files add to the total, which is kept as a double.
        double total = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            if (it->is_regular_file(ec))
                total += double(it->file_size(ec));
        }
        return Variant::dbl(total);
    }
    Variant dateLastModified(Args) { return Variant::date(dateOfTime(need().st_mtime)); }
    // On POSIX, st_ctime is the time of the last status change, and it is what DateCreated
    // reports.
    Variant dateCreated(Args) { return Variant::date(dateOfTime(need().st_ctime)); }
    Variant dateLastAccessed(Args) { return Variant::date(dateOfTime(need().st_atime)); }
    // Returns Nothing when the path has no "/". Otherwise it returns a new Folder for the parent:
    // "/tmp/a.txt" gives "/tmp", and "/tmp" gives "/".
    Variant parentFolder(Args)
    {
        std::string parent = parentOf(path_);
        return parent.empty() ? Variant::nothing() : makeFolder(parent);
    }
    Variant files(Args) { return listing(false); }
    Variant subFolders(Args) { return listing(true); }
    // Lists the direct entries of the folder. folders true keeps directories; false keeps regular
    // files, so other kinds of entry appear in neither list. Names are sorted bytewise, and an
    // error reading the directory ends the listing without raising.
    Variant listing(bool folders)
    {
        need();
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(path_, ec)) {
            bool dir = e.is_directory(ec);
            if (folders == dir && (dir || e.is_regular_file(ec)))
                names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        std::vector<Variant> items;
        for (auto& n : names)
            items.push_back(folders ? makeFolder(path_ + "/" + n) : makeFile(path_ + "/" + n));
        // Each call builds a new collection of new items, reflecting the folder at that moment.
        Ref<Dispatch> c(new NamedList(names, std::move(items)));
        return Variant::object(c.get());
    }
    Variant type(Args) { return Variant::str(folder_ ? "File folder" : "File"); }
    // A folder is removed with its whole tree; removing nothing or any error counts as failure. A
    // file fails when fs::remove reports false. Both raise PermissionDenied.
    Variant remove(Args)
    {
        std::error_code ec;
        if (folder_ ? fs::remove_all(path_, ec) == 0 || ec : !fs::remove(path_, ec))
            raise(VbsError::PermissionDenied);
        return {};
    }
    // Only the exact path "/" counts as the root.
    Variant isRootFolder(Args) { return Variant::boolean(path_ == "/"); }
    // Starts from Directory (16) or Archive (32). ReadOnly is added when no write bit is set for
    // owner, group or others, and Hidden when the name starts with '.'. For example, ".profile"
    // with mode 0444 gives 32 | 1 | 2 = 35.
    Variant attributes(Args)
    {
        const struct stat st = need();
        return Variant::longv((folder_ ? kAttrDirectory : kAttrArchive) | ((st.st_mode & 0222) ? 0 : kAttrReadOnly)
            | (fileName(path_).rfind('.', 0) == 0 ? kAttrHidden : 0));
    }

    std::string path_;
    bool folder_;
};

// Builds an item for the path without touching the disk; checks happen when members are used.
Variant makeFile(const std::string& path)
{
    Ref<Dispatch> d(new FileItem(path, false));
    return Variant::object(d.get());
}
Variant makeFolder(const std::string& path)
{
    Ref<Dispatch> d(new FileItem(path, true));
    return Variant::object(d.get());
}

// A stream holds either the whole file read into data_ (mode 1) or an open FILE for writing or
// appending (modes 2 and 8). Reads move pos_ through data_, and line_ and column_ follow what is
// read or written.
class TextStream : public TableDispatch<TextStream> {
public:
    // mode: 1 reading, 2 writing, 8 appending
    TextStream(std::string content, FILE* out, int mode)
        : data_(std::move(content))
        , out_(out)
        , mode_(mode)
    {
    }
    // Closes the file if Close was not called. close() sets out_ to null, so the file is not
    // closed twice.
    ~TextStream() override
    {
        if (out_)
            std::fclose(out_);
    }
    std::string typeName() const override { return "TextStream"; }

    static const MemberTable<TextStream>& members()
    {
        using T = TextStream;
        static const MemberTable<T> t { {
            { "ReadLine", 0, 0, &T::readLine },
            { "ReadAll", 0, 0, &T::readAll },
            { "Read", 1, 1, &T::read },
            { "Write", 1, 1, &T::writeText },
            { "WriteLine", 0, 1, &T::writeLine },
            { "WriteBlankLines", 1, 1, &T::writeBlankLines },
            { "AtEndOfStream", 0, 0, &T::atEndOfStream },
            { "Line", 0, 0, &T::line },
            { "Close", 0, 0, &T::close },
            { "AtEndOfLine", 0, 0, &T::atEndOfLine },
            { "Column", 0, 0, &T::column },
            { "SkipLine", 0, 0, &T::skipLine },
            { "Skip", 1, 1, &T::skip },
        } };
        return t;
    }

private:
    // Returns the text up to the next CR or LF, without the break, and a CR LF pair counts as one
    // break. So "a\r\nb" gives "a", then "b". Reading at the end raises InputPastEndOfFile. The
    // line count advances only when a break was found.
    Variant readLine(Args)
    {
        reading();
        if (pos_ >= data_.size())
            raise(VbsError::InputPastEndOfFile);
        size_t e = data_.find_first_of("\r\n", pos_);
        std::string text = data_.substr(pos_, e == std::string::npos ? std::string::npos : e - pos_);
        pos_ = e == std::string::npos ? data_.size() : e + 1;
        if (e != std::string::npos && data_[e] == '\r' && pos_ < data_.size() && data_[pos_] == '\n')
            ++pos_;
        if (e != std::string::npos)
            ++line_, column_ = 1;
        return Variant::str(std::move(text));
    }
    // Returns all that is left and moves to the end. An empty file gives "" instead of raising,
    // but a non-empty file that is fully read raises InputPastEndOfFile.
    Variant readAll(Args)
    {
        reading();
        if (pos_ >= data_.size() && !data_.empty())
            raise(VbsError::InputPastEndOfFile);
        std::string rest = data_.substr(pos_);
        advance(rest);
        pos_ = data_.size();
        return Variant::str(std::move(rest));
    }
    // Takes n characters, not bytes: text::offsetOf gives the byte length to take from the
    // remaining data. A negative n raises InvalidProcedureCall, and reading at the end raises
    // InputPastEndOfFile.
    Variant read(Args args)
    {
        reading();
        long n = valueOf(*args[0]).toLong();
        if (n < 0)
            raise(VbsError::InvalidProcedureCall);
        if (pos_ >= data_.size())
            raise(VbsError::InputPastEndOfFile);
        size_t len = text::offsetOf(std::string_view(data_).substr(pos_), size_t(n), false);
        std::string s = data_.substr(pos_, len);
        pos_ += len;
        advance(s);
        return Variant::str(std::move(s));
    }
    // Write adds no line break.
    Variant writeText(Args args)
    {
        write(argText(args, 0));
        return {};
    }
    // With no argument, WriteLine writes only CR LF.
    Variant writeLine(Args args)
    {
        write((args.empty() ? std::string() : argText(args, 0)) + "\r\n");
        return {};
    }
    // Builds all n breaks before a single write. n = 0 writes nothing, and a negative n raises
    // InvalidProcedureCall.
    Variant writeBlankLines(Args args)
    {
        long n = valueOf(*args[0]).toLong();
        if (n < 0)
            raise(VbsError::InvalidProcedureCall);
        std::string s;
        for (long i = 0; i < n; ++i)
            s += "\r\n";
        write(s);
        return {};
    }
    Variant atEndOfStream(Args)
    {
        reading();
        return Variant::boolean(pos_ >= data_.size());
    }
    // True at the end of the data, or when the next byte is CR or LF.
    Variant atEndOfLine(Args)
    {
        reading();
        return Variant::boolean(pos_ >= data_.size() || data_[pos_] == '\r' || data_[pos_] == '\n');
    }
    Variant line(Args) { return Variant::longv(line_); }
    Variant column(Args) { return Variant::longv(column_); }
    // Close may be called again without error. After it, every read or write raises BadFileMode.
    Variant close(Args)
    {
        if (out_)
            std::fclose(out_);
        out_ = nullptr;
        closed_ = true;
        return {};
    }
    // Moves just past the next LF, or to the end. A lone CR is not a break here, although ReadLine
    // treats it as one.
    Variant skipLine(Args)
    {
        reading();
        if (pos_ >= data_.size())
            raise(VbsError::InputPastEndOfFile);
        size_t e = data_.find('\n', pos_);
        pos_ = e == std::string::npos ? data_.size() : e + 1;
        ++line_;
        column_ = 1;
        return {};
    }
    // A negative count is taken as 0. Unlike Read, Skip raises nothing at the end and stays there.
    Variant skip(Args args)
    {
        reading();
        long n = valueOf(*args[0]).toLong();
        size_t len = text::offsetOf(std::string_view(data_).substr(pos_), size_t(std::max(0L, n)), false);
        advance(data_.substr(pos_, len));
        pos_ += len;
        return {};
    }

    // The gate for every read member. A closed stream, or one opened for writing or appending,
    // raises BadFileMode.
    void reading()
    {
        if (closed_ || mode_ != 1)
            raise(VbsError::BadFileMode);
    }
    // Each LF starts a new line at column 1. Every other byte, CR included, adds one to the
    // column, so the column counts bytes, not characters.
    void advance(const std::string& s)
    {
        for (char c : s) {
            if (c == '\n')
                ++line_, column_ = 1;
            else
                ++column_;
        }
    }
    // Writes go straight to the FILE. A reading or closed stream raises BadFileMode, and a short
    // write raises DeviceIoError.
    void write(const std::string& s)
    {
        if (closed_ || mode_ == 1 || !out_)
            raise(VbsError::BadFileMode);
        chargeMemory(0);
        if (std::fwrite(s.data(), 1, s.size(), out_) != s.size())
            raise(VbsError::DeviceIoError);
        advance(s);
    }

    // The whole file for a reading stream; empty for writing streams.
    std::string data_;
    // Byte offset of the next read in data_.
    size_t pos_ = 0;
    // Null for reading streams and after Close.
    FILE* out_;
    int mode_;
    // Both are 1-based.
    int32_t line_ = 1, column_ = 1;
    bool closed_ = false;
};

// Mode 1 reads the whole file into memory when it is opened. A missing file raises FileNotFound
// when its folder exists and PathNotFound otherwise, unless create is set; then an empty file is
// made first.
Variant openStream(const std::string& path, int mode, bool create, bool overwrite)
{
    if (mode == 1) {
        if (!isFile(path)) {
            if (!create)
                raise(isDir(parentOf(path).empty() ? "." : parentOf(path)) ? VbsError::FileNotFound
                                                                           : VbsError::PathNotFound);
            FILE* f = std::fopen(path.c_str(), "wb");
            if (!f)
                raise(VbsError::PathNotFound);
            std::fclose(f);
        }
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            raise(VbsError::PermissionDenied);
        std::string data;
        // Reads in chunks of 64 KiB.
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            chargeMemory(n);
            releaseMemory(n);
            data.append(buf, n);
        }
        std::fclose(f);
        Ref<Dispatch> t(new TextStream(std::move(data), nullptr, 1));
        return Variant::object(t.get());
    }
    // The checks run in order for writing and appending. A folder at the path raises
    // PermissionDenied, and a missing file without create raises FileNotFound. An existing file
    // opened for writing without overwrite raises FileAlreadyExists; OpenTextFile always passes
    // overwrite true, so only CreateTextFile(path, False) hits this case.
    bool exists = isFile(path);
    if (isDir(path))
        raise(VbsError::PermissionDenied);
    if (!exists && !create)
        raise(VbsError::FileNotFound);
    if (exists && mode == 2 && !overwrite)
        raise(VbsError::FileAlreadyExists);
    // "wb" truncates the file and "ab" appends to it. When fopen fails, PermissionDenied is raised
    // if the folder exists and PathNotFound otherwise.
    FILE* f = std::fopen(path.c_str(), mode == 8 ? "ab" : "wb");
    if (!f)
        raise(
            isDir(parentOf(path).empty() ? "." : parentOf(path)) ? VbsError::PermissionDenied : VbsError::PathNotFound);
    Ref<Dispatch> t(new TextStream({}, f, mode));
    return Variant::object(t.get());
}

bool hasWildcard(const std::string& s)
{
    return fileName(s).find_first_of("*?") != std::string::npos;
}

// Sources named by a path whose last part may hold wildcards.
std::vector<std::string> expand(const std::string& src, bool folders)
{
    // A path without a wildcard comes back alone and unchecked; callers test it themselves.
    if (!hasWildcard(src))
        return { src };
    std::string dir = parentOf(src);
    if (dir.empty())
        dir = ".";
    std::string pat = fileName(src);
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        if (fnmatch(pat.c_str(), n.c_str(), 0) != 0)
            continue;
        if (folders ? e.is_directory(ec) : e.is_regular_file(ec))
            out.push_back(dir + "/" + n);
    }
    if (out.empty())
        raise(VbsError::FileNotFound);
    return out;
}

// Holds no state: each member works only from its arguments and the disk.
class FileSystemObject : public TableDispatch<FileSystemObject> {
public:
    std::string typeName() const override { return "FileSystemObject"; }

    static const MemberTable<FileSystemObject>& members()
    {
        using O = FileSystemObject;
        static const MemberTable<O> t { {
            { "FileExists", 1, 1, &O::fileExists },
            { "FolderExists", 1, 1, &O::folderExists },
            { "GetFile", 1, 1, &O::getFile },
            { "GetFolder", 1, 1, &O::getFolder },
            { "OpenTextFile", 1, 4, &O::openTextFile },
            { "CreateTextFile", 1, 3, &O::createTextFile },
            { "CopyFile", 2, 3, &O::copyFile },
            { "MoveFile", 2, 2, &O::moveFile },
            { "DeleteFile", 1, 2, &O::deleteFile },
            { "CreateFolder", 1, 1, &O::createFolder },
            { "DeleteFolder", 1, 2, &O::deleteFolder },
            { "BuildPath", 2, 2, &O::buildPath },
            { "GetBaseName", 1, 1, &O::getBaseName },
            { "GetExtensionName", 1, 1, &O::getExtensionName },
            { "GetFileName", 1, 1, &O::getFileName },
            { "GetParentFolderName", 1, 1, &O::getParentFolderName },
            { "GetAbsolutePathName", 1, 1, &O::getAbsolutePathName },
            { "GetTempName", 0, 0, &O::getTempName },
            { "CopyFolder", 2, 3, &O::copyFolder },
            { "MoveFolder", 2, 2, &O::moveFolder },
            { "GetSpecialFolder", 1, 1, &O::getSpecialFolder },
            { "GetDriveName", 1, 1, &O::getDriveName },
        } };
        return t;
    }

private:
    // Mode numbers for OpenTextFile; GetSpecialFolder's 2 is the temporary folder.
    static constexpr int kForReading = 1, kForWriting = 2, kForAppending = 8;
    static constexpr long kTemporaryFolder = 2;

    Variant fileExists(Args args) { return Variant::boolean(isFile(argText(args, 0))); }
    Variant folderExists(Args args) { return Variant::boolean(isDir(argText(args, 0))); }
    // Items carry absolute paths, so a later change of working directory leaves them pointing at
    // the same file.
    Variant getFile(Args args)
    {
        std::string p = argText(args, 0);
        if (!isFile(p))
            raise(VbsError::FileNotFound);
        return makeFile(absolute(p));
    }
    Variant getFolder(Args args)
    {
        std::string p = argText(args, 0);
        if (!isDir(p))
            raise(VbsError::PathNotFound);
        return makeFolder(absolute(p));
    }
    // Mode defaults to reading, and values other than 1, 2 or 8 raise InvalidProcedureCall. create
    // defaults to false. Overwrite is passed as true, so writing truncates an existing file. The
    // fourth argument is accepted and ignored.
    Variant openTextFile(Args args)
    {
        int mode = argPresent(args, 1) ? int(valueOf(*args[1]).toLong()) : kForReading;
        if (mode != kForReading && mode != kForWriting && mode != kForAppending)
            raise(VbsError::InvalidProcedureCall);
        bool create = argPresent(args, 2) && valueOf(*args[2]).toBool();
        return openStream(argText(args, 0), mode, create, true);
    }
    Variant createTextFile(Args args)
    {
        // Overwrite defaults to True; a third argument is accepted and ignored.
        bool overwrite = argPresent(args, 1) ? valueOf(*args[1]).toBool() : true;
        return openStream(argText(args, 0), kForWriting, true, overwrite);
    }
    Variant copyFile(Args args)
    {
        // CopyFile's third argument, overwrite, defaults to True, while MoveFile never overwrites.
        transfer(args, true, argPresent(args, 2) ? valueOf(*args[2]).toBool() : true);
        return {};
    }
    Variant moveFile(Args args)
    {
        transfer(args, false, false);
        return {};
    }
    // CopyFile and MoveFile: one file to a name, or several (wildcards, or a
    // destination ending in "/") into a folder.
    void transfer(Args args, bool copy, bool overwrite)
    {
        std::string dst = argText(args, 1);
        auto srcs = expand(argText(args, 0), false);
        bool toFolder = !dst.empty() && (dst.back() == '/' || srcs.size() > 1 || hasWildcard(argText(args, 0)));
        for (auto& s : srcs) {
            if (!isFile(s))
                raise(VbsError::FileNotFound);
            std::string target = toFolder ? (dst.back() == '/' ? dst : dst + "/") + fileName(s) : dst;
            // For a folder destination, the folder itself must already exist.
            if (toFolder && !isDir(parentOf(target)))
                raise(VbsError::PathNotFound);
            // A folder with the target's name raises PermissionDenied, and an existing file is
            // replaced only with overwrite.
            if (isDir(target))
                raise(VbsError::PermissionDenied);
            if (isFile(target) && !overwrite)
                raise(VbsError::FileAlreadyExists);
            std::error_code ec;
            if (copy) {
                fs::copy_file(s, target, fs::copy_options::overwrite_existing, ec);
            } else {
                // A move tries rename first. If that fails, for example across file systems, it
                // copies and then removes the source.
                fs::rename(s, target, ec);
                if (ec) {
                    ec.clear();
                    fs::copy_file(s, target, fs::copy_options::overwrite_existing, ec);
                    if (!ec)
                        fs::remove(s, ec);
                }
            }
            // Errors stop the loop at the failing file, and files handled before it stay copied or
            // moved.
            if (ec)
                raise(isDir(parentOf(target).empty() ? "." : parentOf(target)) ? VbsError::PermissionDenied
                                                                               : VbsError::PathNotFound);
        }
    }
    Variant deleteFile(Args args)
    {
        for (auto& s : expand(argText(args, 0), false)) {
            if (!isFile(s))
                raise(VbsError::FileNotFound);
            // unlink removes each match; a failure raises PermissionDenied.
            if (::unlink(s.c_str()) != 0)
                raise(VbsError::PermissionDenied);
        }
        return {};
    }
    Variant createFolder(Args args)
    {
        std::string p = argText(args, 0);
        if (isDir(p) || isFile(p))
            raise(VbsError::FileAlreadyExists);
        // mkdir makes one level only, so a missing parent raises PathNotFound. The 0777 mode is
        // reduced by the umask.
        if (::mkdir(p.c_str(), 0777) != 0)
            raise(VbsError::PathNotFound);
        return makeFolder(absolute(p));
    }
    Variant deleteFolder(Args args)
    {
        for (auto& s : expand(argText(args, 0), true)) {
            if (!isDir(s))
                raise(VbsError::PathNotFound);
            std::error_code ec;
            // Each matched folder goes with its whole tree.
            fs::remove_all(s, ec);
            if (ec)
                raise(VbsError::PermissionDenied);
        }
        return {};
    }
    // Joins with one "/" unless a already ends with one or b starts with one, and an empty a
    // returns b. So ("a", "b") gives "a/b", and ("a/", "/b") gives "a//b".
    Variant buildPath(Args args)
    {
        std::string a = argText(args, 0), b = argText(args, 1);
        if (a.empty())
            return Variant::str(b);
        if (a.back() == '/' || (!b.empty() && b.front() == '/'))
            return Variant::str(a + b);
        return Variant::str(a + "/" + b);
    }
    Variant getBaseName(Args args)
    {
        std::string n = fileName(argText(args, 0));
        // Cuts at the last dot of the last part: "x/arch.tar.gz" gives "arch.tar", and ".profile"
        // gives "".
        size_t dot = n.rfind('.');
        return Variant::str(dot == std::string::npos ? n : n.substr(0, dot));
    }
    Variant getExtensionName(Args args)
    {
        std::string n = fileName(argText(args, 0));
        // "arch.tar.gz" gives "gz", and a name without a dot gives "".
        size_t dot = n.rfind('.');
        return Variant::str(dot == std::string::npos ? "" : n.substr(dot + 1));
    }
    Variant getFileName(Args args) { return Variant::str(fileName(argText(args, 0))); }
    Variant getParentFolderName(Args args) { return Variant::str(parentOf(argText(args, 0))); }
    Variant getAbsolutePathName(Args args) { return Variant::str(absolute(argText(args, 0))); }
    Variant getTempName(Args)
    {
        // One generator per process, seeded once and shared by every FileSystemObject.
        static std::mt19937 rng { std::random_device {}() };
        char buf[32];
        // "rad" + five hex digits from the low 20 bits + ".tmp". Nothing checks the disk, so a
        // name may already exist or repeat.
        std::snprintf(buf, sizeof buf, "rad%05X.tmp", unsigned(rng() & 0xFFFFF));
        return Variant::str(buf);
    }
    Variant copyFolder(Args args)
    {
        // Overwrite defaults to True. False skips files that already exist instead of failing.
        bool overwrite = argPresent(args, 2) ? valueOf(*args[2]).toBool() : true;
        std::string src = argText(args, 0), dst = argText(args, 1);
        if (!isDir(src))
            raise(VbsError::PathNotFound);
        std::error_code ec;
        // Copies the whole tree. Any error raises PermissionDenied, and whatever was copied before
        // it stays.
        fs::copy(src, dst,
            fs::copy_options::recursive
                | (overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing),
            ec);
        if (ec)
            raise(VbsError::PermissionDenied);
        return {};
    }
    Variant moveFolder(Args args)
    {
        std::string src = argText(args, 0), dst = argText(args, 1);
        if (!isDir(src))
            raise(VbsError::PathNotFound);
        // Moves by rename only. The destination must not exist as a file or a folder.
        if (isDir(dst) || isFile(dst))
            raise(VbsError::FileAlreadyExists);
        if (::rename(src.c_str(), dst.c_str()) != 0)
            raise(VbsError::PermissionDenied);
        return {};
    }
    // Only the temporary folder has a place of its own; the others are "/".
    Variant getSpecialFolder(Args args)
    {
        // Only 0 to 2 are accepted. For 2 it uses TMPDIR when set and not empty, else "/tmp".
        long which = valueOf(*args[0]).toLong();
        if (which < 0 || which > kTemporaryFolder)
            raise(VbsError::InvalidProcedureCall);
        const char* tmp = std::getenv("TMPDIR");
        return makeFolder(which == kTemporaryFolder ? (tmp && *tmp ? tmp : "/tmp") : "/");
    }
    // There are no drives.
    Variant getDriveName(Args) { return Variant::str(""); }
};

} // namespace

// Each call returns a new FileSystemObject.
Ref<Dispatch> makeFileSystemObject()
{
    return Ref<Dispatch>(new FileSystemObject);
}

} // namespace vbs
