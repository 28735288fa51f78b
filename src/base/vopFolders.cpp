// Folder walks and the extension filter of the file tools.
#include "base/vopStrings.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vopStrings {

namespace {

enum class Kind : unsigned char { File, Folder, Other };

struct Entry {
    std::string name;
    Kind kind;
    bool link; // a symbolic link (to a file: walks that change files leave it alone)
};

// The entries of one folder, sorted by name. The folder is closed before the
// caller walks on, so a deep tree never holds more than one open folder.
std::vector<Entry> listFolder(const std::string& folder, bool withHidden)
{
    std::vector<Entry> entries;
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return entries;
    const int fd = ::dirfd(dir);
    while (const dirent* d = ::readdir(dir)) {
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (name[0] == '.' && !withHidden)
            continue;
        Kind kind = Kind::Other;
        bool link = false;
        unsigned char type = d->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st { };
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISREG(st.st_mode) ? DT_REG
                    : S_ISDIR(st.st_mode)  ? DT_DIR
                    : S_ISLNK(st.st_mode)  ? DT_LNK
                                           : DT_UNKNOWN;
        }
        if (type == DT_REG) {
            kind = Kind::File;
        } else if (type == DT_DIR) {
            kind = Kind::Folder;
        } else if (type == DT_LNK) {
            // A link counts as what it points to, but a linked folder is never
            // walked: links could lead round in circles or out of the tree.
            struct stat st { };
            link = true;
            if (::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode))
                kind = Kind::File;
        }
        if (kind != Kind::Other)
            entries.push_back({ name, kind, link });
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// False when `onFile` stopped the walk.
template <typename OnFile> bool walk(const std::string& folder, bool withHidden, const OnFile& onFile)
{
    for (const Entry& e : listFolder(folder, withHidden)) {
        if (e.kind == Kind::Folder && !e.link) {
            if (!walk(joinPath(folder, e.name), withHidden, onFile))
                return false;
        } else if (e.kind == Kind::File && !onFile(joinPath(folder, e.name), e)) {
            return false;
        }
    }
    return true;
}

} // namespace

void CollectFiles(const std::string& folder, std::vector<std::string>& list)
{
    walk(folder, false, [&list](std::string&& path, const Entry&) {
        list.push_back(std::move(path));
        return true;
    });
}

bool ForEachFile(const std::string& folder, const std::function<bool(const std::string&)>& onFile)
{
    return walk(folder, false, [&onFile](const std::string& path, const Entry&) { return onFile(path); });
}

void SetReadOnlyTree(const std::string& folder, bool flag)
{
    walk(folder, true, [flag](const std::string& path, const Entry& e) {
        struct stat st { };
        if (e.link || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return true;
        mode_t mode = st.st_mode & 07777;
        mode = flag ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
        if (mode != (st.st_mode & 07777))
            ::chmod(path.c_str(), mode);
        return true;
    });
}

ExtensionFilter::ExtensionFilter(std::string_view extensions)
{
    if (extensions.empty())
        return;
    // Each item is compared whole: "htm" does not keep .html files, and blanks
    // belong to the item.
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = extensions.find(',', start);
        items_.emplace_back(extensions.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
}

bool ExtensionFilter::keeps(const std::string& path) const
{
    if (items_.empty())
        return true;
    std::string ext = ExtractFileExt(path);
    if (!ext.empty())
        ext.erase(0, 1);
    return std::find_if(items_.begin(), items_.end(), [&ext](const std::string& i) { return SameText(i, ext); })
        != items_.end();
}

void KeepExtensions(std::string_view extensions, std::vector<std::string>& list)
{
    const ExtensionFilter filter(extensions);
    std::erase_if(list, [&filter](const std::string& path) { return !filter.keeps(path); });
}

} // namespace vopStrings
