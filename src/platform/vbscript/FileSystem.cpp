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

#include "platform/vbscript/Runtime.h"
#include "platform/vbscript/Text.h"

namespace vbs {

using namespace automation;
namespace fs = std::filesystem;

namespace {

std::string argText(Args args, size_t i)
{
    return valueOf(*args[i]).toText();
}
bool present(Args args, size_t i)
{
    return i < args.size() && !(args[i]->type() == vtError && args[i]->asError() == int32_t(0x80020004));
}
bool isPut(InvokeKind k)
{
    return k == InvokeKind::PropertyPut || k == InvokeKind::PropertyPutRef;
}

double dateOfTime(time_t t)
{
    tm lt;
    localtime_r(&t, &lt);
    return dateFromParts(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday)
        + (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 86400.0;
}

std::string absolute(const std::string& p)
{
    std::error_code ec;
    fs::path a = fs::absolute(p.empty() ? "." : p, ec);
    std::string s = a.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string fileName(const std::string& p)
{
    std::string s = p;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    size_t k = s.rfind('/');
    return k == std::string::npos ? s : s.substr(k + 1);
}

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

Variant makeFile(const std::string& path);
Variant makeFolder(const std::string& path);

class NamedList : public Dispatch {
public:
    NamedList(std::vector<std::string> names, std::vector<Variant> items)
        : names_(std::move(names))
        , items_(std::move(items))
    {
    }
    DispId getIdOfName(std::string_view n) override { return table().find(n); }
    const void* classKey() const override { return &table(); }
    void invoke(DispId id, InvokeKind, Args args, Variant* result) override
    {
        if (id == 2) {
            setResult(result, Variant::longv(int32_t(items_.size())));
            return;
        }
        if (id != 1 && id != kDispIdValue)
            throwNoMember();
        requireArgs(args, 1, 1);
        std::string key = argText(args, 0);
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == key) {
                setResult(result, items_[i]);
                return;
            }
        raise(VbsError::FileNotFound);
    }
    Ref<Enumerator> newEnum() override { return Ref<Enumerator>(new VectorEnumerator(items_)); }

private:
    static const NameTable& table()
    {
        static const NameTable t { "Item", "Count" };
        return t;
    }
    std::vector<std::string> names_;
    std::vector<Variant> items_;
};

class FileItem : public Dispatch {
public:
    FileItem(std::string path, bool folder)
        : path_(std::move(path))
        , folder_(folder)
    {
    }
    DispId getIdOfName(std::string_view n) override { return table().find(n); }
    const void* classKey() const override { return folder_ ? static_cast<const void*>(&path_) : &table(); }
    std::string typeName() const override { return folder_ ? "Folder" : "File"; }

    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override
    {
        if (isPut(kind) && id != 2)
            throwNoMember();
        struct stat st;
        auto need = [&] {
            if (::stat(path_.c_str(), &st) != 0)
                raise(folder_ ? VbsError::PathNotFound : VbsError::FileNotFound);
        };
        switch (id) {
        case kDispIdValue:
        case 1:
            setResult(result, Variant::str(path_));
            return; // Path
        case 2: // Name
            if (isPut(kind)) {
                std::string to = parentOf(path_) + "/" + argText(args, 0);
                if (::access(to.c_str(), F_OK) == 0)
                    raise(VbsError::FileAlreadyExists);
                if (::rename(path_.c_str(), to.c_str()) != 0)
                    raise(VbsError::PermissionDenied);
                path_ = to;
                return;
            }
            setResult(result, Variant::str(fileName(path_)));
            return;
        case 3: { // Size
            need();
            if (!folder_) {
                setResult(result, Variant::dbl(double(st.st_size)));
                return;
            }
            double total = 0;
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
                 it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (ec)
                    break;
                if (it->is_regular_file(ec))
                    total += double(it->file_size(ec));
            }
            setResult(result, Variant::dbl(total));
            return;
        }
        case 4: // DateLastModified
            need();
            setResult(result, Variant::date(dateOfTime(st.st_mtime)));
            return;
        case 5: { // ParentFolder
            std::string parent = parentOf(path_);
            if (parent.empty()) {
                setResult(result, Variant::nothing());
                return;
            }
            setResult(result, makeFolder(parent));
            return;
        }
        case 6:
        case 7: { // Files, SubFolders
            if (!folder_)
                throwNoMember();
            need();
            std::vector<std::string> names;
            std::error_code ec;
            for (auto& e : fs::directory_iterator(path_, ec)) {
                bool dir = e.is_directory(ec);
                if ((id == 7) == dir && (dir || e.is_regular_file(ec)))
                    names.push_back(e.path().filename().string());
            }
            std::sort(names.begin(), names.end());
            std::vector<Variant> items;
            for (auto& n : names)
                items.push_back(id == 6 ? makeFile(path_ + "/" + n) : makeFolder(path_ + "/" + n));
            Ref<Dispatch> c(new NamedList(names, std::move(items)));
            setResult(result, Variant::object(c.get()));
            return;
        }
        case 8: // DateCreated
        case 9: // DateLastAccessed
            need();
            setResult(result, Variant::date(dateOfTime(id == 8 ? st.st_ctime : st.st_atime)));
            return;
        case 10: // Type
            setResult(result, Variant::str(folder_ ? "File folder" : "File"));
            return;
        case 11: { // Delete
            std::error_code ec;
            if (folder_ ? fs::remove_all(path_, ec) == 0 || ec : !fs::remove(path_, ec))
                raise(VbsError::PermissionDenied);
            return;
        }
        case 12: // IsRootFolder
            setResult(result, Variant::boolean(path_ == "/"));
            return;
        case 13: // ShortName
            setResult(result, Variant::str(fileName(path_)));
            return;
        case 14: // Attributes
            need();
            setResult(result,
                Variant::longv((folder_ ? 16 : 32) | ((st.st_mode & 0222) ? 0 : 1)
                    | (fileName(path_).rfind('.', 0) == 0 ? 2 : 0)));
            return;
        default:
            throwNoMember();
        }
    }

private:
    static const NameTable& table()
    {
        static const NameTable t { "Path", "Name", "Size", "DateLastModified", "ParentFolder", "Files", "SubFolders",
            "DateCreated", "DateLastAccessed", "Type", "Delete", "IsRootFolder", "ShortName", "Attributes" };
        return t;
    }
    std::string path_;
    bool folder_;
};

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

class TextStream : public Dispatch {
public:
    // mode: 1 reading, 2 writing, 8 appending
    TextStream(std::string content, FILE* out, int mode)
        : data_(std::move(content))
        , out_(out)
        , mode_(mode)
    {
    }
    ~TextStream() override
    {
        if (out_)
            std::fclose(out_);
    }
    DispId getIdOfName(std::string_view n) override { return table().find(n); }
    const void* classKey() const override { return &table(); }
    std::string typeName() const override { return "TextStream"; }

    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override
    {
        if (isPut(kind))
            throwNoMember();
        switch (id) {
        case 1: { // ReadLine
            reading();
            if (pos_ >= data_.size())
                raise(VbsError::InputPastEndOfFile);
            size_t e = data_.find_first_of("\r\n", pos_);
            std::string line = data_.substr(pos_, e == std::string::npos ? std::string::npos : e - pos_);
            pos_ = e == std::string::npos ? data_.size() : e + 1;
            if (e != std::string::npos && data_[e] == '\r' && pos_ < data_.size() && data_[pos_] == '\n')
                ++pos_;
            if (e != std::string::npos)
                ++line_, column_ = 1;
            setResult(result, Variant::str(std::move(line)));
            return;
        }
        case 2: { // ReadAll
            reading();
            if (pos_ >= data_.size() && !data_.empty())
                raise(VbsError::InputPastEndOfFile);
            std::string rest = data_.substr(pos_);
            advance(rest);
            pos_ = data_.size();
            setResult(result, Variant::str(std::move(rest)));
            return;
        }
        case 3: { // Read
            requireArgs(args, 1, 1);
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
            setResult(result, Variant::str(std::move(s)));
            return;
        }
        case 4: // Write
            requireArgs(args, 1, 1);
            write(argText(args, 0));
            return;
        case 5: // WriteLine
            requireArgs(args, 0, 1);
            write((args.empty() ? std::string() : argText(args, 0)) + "\r\n");
            return;
        case 6: { // WriteBlankLines
            requireArgs(args, 1, 1);
            long n = valueOf(*args[0]).toLong();
            if (n < 0)
                raise(VbsError::InvalidProcedureCall);
            std::string s;
            for (long i = 0; i < n; ++i)
                s += "\r\n";
            write(s);
            return;
        }
        case 7: // AtEndOfStream
            reading();
            setResult(result, Variant::boolean(pos_ >= data_.size()));
            return;
        case 8:
            setResult(result, Variant::longv(line_));
            return; // Line
        case 9: // Close
            if (out_)
                std::fclose(out_);
            out_ = nullptr;
            closed_ = true;
            return;
        case 10: // AtEndOfLine
            reading();
            setResult(result, Variant::boolean(pos_ >= data_.size() || data_[pos_] == '\r' || data_[pos_] == '\n'));
            return;
        case 11:
            setResult(result, Variant::longv(column_));
            return; // Column
        case 12: { // SkipLine
            reading();
            if (pos_ >= data_.size())
                raise(VbsError::InputPastEndOfFile);
            size_t e = data_.find('\n', pos_);
            pos_ = e == std::string::npos ? data_.size() : e + 1;
            ++line_;
            column_ = 1;
            return;
        }
        case 13: { // Skip
            requireArgs(args, 1, 1);
            reading();
            long n = valueOf(*args[0]).toLong();
            size_t len = text::offsetOf(std::string_view(data_).substr(pos_), size_t(std::max(0L, n)), false);
            advance(data_.substr(pos_, len));
            pos_ += len;
            return;
        }
        default:
            throwNoMember();
        }
    }

private:
    static const NameTable& table()
    {
        static const NameTable t { "ReadLine", "ReadAll", "Read", "Write", "WriteLine", "WriteBlankLines",
            "AtEndOfStream", "Line", "Close", "AtEndOfLine", "Column", "SkipLine", "Skip" };
        return t;
    }
    void reading()
    {
        if (closed_ || mode_ != 1)
            raise(VbsError::BadFileMode);
    }
    void advance(const std::string& s)
    {
        for (char c : s) {
            if (c == '\n')
                ++line_, column_ = 1;
            else
                ++column_;
        }
    }
    void write(const std::string& s)
    {
        if (closed_ || mode_ == 1 || !out_)
            raise(VbsError::BadFileMode);
        chargeMemory(0);
        if (std::fwrite(s.data(), 1, s.size(), out_) != s.size())
            raise(VbsError::DeviceIoError);
        advance(s);
    }

    std::string data_;
    size_t pos_ = 0;
    FILE* out_;
    int mode_;
    int32_t line_ = 1, column_ = 1;
    bool closed_ = false;
};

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
    bool exists = isFile(path);
    if (isDir(path))
        raise(VbsError::PermissionDenied);
    if (!exists && !create)
        raise(VbsError::FileNotFound);
    if (exists && mode == 2 && !overwrite)
        raise(VbsError::FileAlreadyExists);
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

class FileSystemObject : public Dispatch {
public:
    DispId getIdOfName(std::string_view n) override { return table().find(n); }
    const void* classKey() const override { return &table(); }
    std::string typeName() const override { return "FileSystemObject"; }

    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override
    {
        if (isPut(kind))
            throwNoMember();
        switch (id) {
        case 1:
            requireArgs(args, 1, 1);
            setResult(result, Variant::boolean(isFile(argText(args, 0))));
            return; // FileExists
        case 2:
            requireArgs(args, 1, 1);
            setResult(result, Variant::boolean(isDir(argText(args, 0))));
            return; // FolderExists
        case 3: { // GetFile
            requireArgs(args, 1, 1);
            std::string p = argText(args, 0);
            if (!isFile(p))
                raise(VbsError::FileNotFound);
            setResult(result, makeFile(absolute(p)));
            return;
        }
        case 4: { // GetFolder
            requireArgs(args, 1, 1);
            std::string p = argText(args, 0);
            if (!isDir(p))
                raise(VbsError::PathNotFound);
            setResult(result, makeFolder(absolute(p)));
            return;
        }
        case 5: { // OpenTextFile
            requireArgs(args, 1, 4);
            int mode = present(args, 1) ? int(valueOf(*args[1]).toLong()) : 1;
            if (mode != 1 && mode != 2 && mode != 8)
                raise(VbsError::InvalidProcedureCall);
            bool create = present(args, 2) && valueOf(*args[2]).toBool();
            setResult(result, openStream(argText(args, 0), mode, create, true));
            return;
        }
        case 6: { // CreateTextFile
            requireArgs(args, 1, 3);
            bool overwrite = present(args, 1) ? valueOf(*args[1]).toBool() : true;
            setResult(result, openStream(argText(args, 0), 2, true, overwrite));
            return;
        }
        case 7: // CopyFile
        case 8: { // MoveFile
            requireArgs(args, 2, id == 7 ? 3 : 2);
            bool overwrite = id == 7 && present(args, 2) ? valueOf(*args[2]).toBool() : id == 7;
            std::string dst = argText(args, 1);
            auto srcs = expand(argText(args, 0), false);
            bool toFolder = !dst.empty() && (dst.back() == '/' || srcs.size() > 1 || hasWildcard(argText(args, 0)));
            for (auto& s : srcs) {
                if (!isFile(s))
                    raise(VbsError::FileNotFound);
                std::string target = toFolder ? (dst.back() == '/' ? dst : dst + "/") + fileName(s) : dst;
                if (toFolder && !isDir(parentOf(target)))
                    raise(VbsError::PathNotFound);
                if (isDir(target))
                    raise(VbsError::PermissionDenied);
                if (isFile(target) && !overwrite)
                    raise(VbsError::FileAlreadyExists);
                std::error_code ec;
                if (id == 7) {
                    fs::copy_file(s, target, fs::copy_options::overwrite_existing, ec);
                } else {
                    fs::rename(s, target, ec);
                    if (ec) {
                        ec.clear();
                        fs::copy_file(s, target, fs::copy_options::overwrite_existing, ec);
                        if (!ec)
                            fs::remove(s, ec);
                    }
                }
                if (ec)
                    raise(isDir(parentOf(target).empty() ? "." : parentOf(target)) ? VbsError::PermissionDenied
                                                                                   : VbsError::PathNotFound);
            }
            return;
        }
        case 9: { // DeleteFile
            requireArgs(args, 1, 2);
            for (auto& s : expand(argText(args, 0), false)) {
                if (!isFile(s))
                    raise(VbsError::FileNotFound);
                if (::unlink(s.c_str()) != 0)
                    raise(VbsError::PermissionDenied);
            }
            return;
        }
        case 10: { // CreateFolder
            requireArgs(args, 1, 1);
            std::string p = argText(args, 0);
            if (isDir(p) || isFile(p))
                raise(VbsError::FileAlreadyExists);
            if (::mkdir(p.c_str(), 0777) != 0)
                raise(VbsError::PathNotFound);
            setResult(result, makeFolder(absolute(p)));
            return;
        }
        case 11: { // DeleteFolder
            requireArgs(args, 1, 2);
            for (auto& s : expand(argText(args, 0), true)) {
                if (!isDir(s))
                    raise(VbsError::PathNotFound);
                std::error_code ec;
                fs::remove_all(s, ec);
                if (ec)
                    raise(VbsError::PermissionDenied);
            }
            return;
        }
        case 12: { // BuildPath
            requireArgs(args, 2, 2);
            std::string a = argText(args, 0), b = argText(args, 1);
            if (a.empty())
                setResult(result, Variant::str(b));
            else if (a.back() == '/' || (!b.empty() && b.front() == '/'))
                setResult(result, Variant::str(a + b));
            else
                setResult(result, Variant::str(a + "/" + b));
            return;
        }
        case 13: { // GetBaseName
            requireArgs(args, 1, 1);
            std::string n = fileName(argText(args, 0));
            size_t dot = n.rfind('.');
            setResult(result, Variant::str(dot == std::string::npos ? n : n.substr(0, dot)));
            return;
        }
        case 14: { // GetExtensionName
            requireArgs(args, 1, 1);
            std::string n = fileName(argText(args, 0));
            size_t dot = n.rfind('.');
            setResult(result, Variant::str(dot == std::string::npos ? "" : n.substr(dot + 1)));
            return;
        }
        case 15: // GetFileName
            requireArgs(args, 1, 1);
            setResult(result, Variant::str(fileName(argText(args, 0))));
            return;
        case 16: // GetParentFolderName
            requireArgs(args, 1, 1);
            setResult(result, Variant::str(parentOf(argText(args, 0))));
            return;
        case 17: // GetAbsolutePathName
            requireArgs(args, 1, 1);
            setResult(result, Variant::str(absolute(argText(args, 0))));
            return;
        case 18: { // GetTempName
            static std::mt19937 rng { std::random_device {}() };
            char buf[32];
            std::snprintf(buf, sizeof buf, "rad%05X.tmp", unsigned(rng() & 0xFFFFF));
            setResult(result, Variant::str(buf));
            return;
        }
        case 19: { // CopyFolder
            requireArgs(args, 2, 3);
            bool overwrite = present(args, 2) ? valueOf(*args[2]).toBool() : true;
            std::string src = argText(args, 0), dst = argText(args, 1);
            if (!isDir(src))
                raise(VbsError::PathNotFound);
            std::error_code ec;
            fs::copy(src, dst,
                fs::copy_options::recursive
                    | (overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing),
                ec);
            if (ec)
                raise(VbsError::PermissionDenied);
            return;
        }
        case 20: { // MoveFolder
            requireArgs(args, 2, 2);
            std::string src = argText(args, 0), dst = argText(args, 1);
            if (!isDir(src))
                raise(VbsError::PathNotFound);
            if (isDir(dst) || isFile(dst))
                raise(VbsError::FileAlreadyExists);
            if (::rename(src.c_str(), dst.c_str()) != 0)
                raise(VbsError::PermissionDenied);
            return;
        }
        case 21: { // GetSpecialFolder: 2 is the temporary folder
            requireArgs(args, 1, 1);
            long which = valueOf(*args[0]).toLong();
            if (which < 0 || which > 2)
                raise(VbsError::InvalidProcedureCall);
            const char* tmp = std::getenv("TMPDIR");
            setResult(result, makeFolder(which == 2 ? (tmp && *tmp ? tmp : "/tmp") : "/"));
            return;
        }
        case 22: { // GetDriveName: there are no drives
            requireArgs(args, 1, 1);
            setResult(result, Variant::str(""));
            return;
        }
        default:
            throwNoMember();
        }
    }

private:
    static const NameTable& table()
    {
        static const NameTable t { "FileExists", "FolderExists", "GetFile", "GetFolder", "OpenTextFile",
            "CreateTextFile", "CopyFile", "MoveFile", "DeleteFile", "CreateFolder", "DeleteFolder", "BuildPath",
            "GetBaseName", "GetExtensionName", "GetFileName", "GetParentFolderName", "GetAbsolutePathName",
            "GetTempName", "CopyFolder", "MoveFolder", "GetSpecialFolder", "GetDriveName" };
        return t;
    }
};

} // namespace

Ref<Dispatch> makeFileSystemObject()
{
    return Ref<Dispatch>(new FileSystemObject);
}

} // namespace vbs
