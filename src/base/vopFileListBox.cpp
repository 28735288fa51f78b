#include "base/vopFileListBox.h"

#include "base/DragData.h"
#include "base/vopStrings.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPathRole = Qt::UserRole; // QByteArray: the full path
constexpr int kNameRole = Qt::UserRole + 1; // QByteArray: the name as the folder holds it
constexpr int kDepthRole = Qt::UserRole + 2; // int: indentation steps of a folder entry

QIcon themeIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback, const QWidget* w)
{
    for (const char* n : names) {
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(n));
        if (!icon.isNull())
            return icon;
    }
    return w->style()->standardIcon(fallback);
}

struct DirEntry {
    std::string name;
    bool folder;
};

// The visible entries of a folder, files or folders (a link counts as what it
// points to), sorted by name.
std::vector<DirEntry> readFolder(const std::string& folder, bool folders)
{
    std::vector<DirEntry> out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return out;
    const int fd = ::dirfd(dir);
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_name[0] == '.')
            continue;
        struct stat st { };
        bool isFolder = d->d_type == DT_DIR, isFile = d->d_type == DT_REG;
        if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
            if (::fstatat(fd, d->d_name, &st, 0) != 0)
                continue;
            isFolder = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (folders ? isFolder : isFile)
            out.push_back({ d->d_name, isFolder });
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

std::string normalFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(folder), ec).lexically_normal();
    std::string s = ec ? folder : p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

bool isFolder(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}
std::string str(const QByteArray& b)
{
    return std::string(b.constData(), std::size_t(b.size()));
}

// Dragged entries travel to the program's own controls with the list's name and
// `path`, and to other programs as file addresses and plain paths.
QMimeData* dragData(const QWidget* list, const std::string& path, const std::vector<std::string>& paths)
{
    QMimeData* data = DragData::Make(QStringToPath(list->objectName()), path);
    QList<QUrl> urls;
    QStringList lines;
    for (const std::string& p : paths) {
        urls << QUrl::fromLocalFile(PathToQString(p));
        lines << PathToQString(p);
    }
    data->setUrls(urls);
    data->setText(lines.join(QLatin1Char('\n')));
    return data;
}

std::vector<std::string> pathsOf(const QList<QListWidgetItem*>& items)
{
    std::vector<std::string> paths;
    for (const QListWidgetItem* i : items)
        paths.push_back(str(i->data(kPathRole).toByteArray()));
    return paths;
}

// Folder entries stand indented by their depth below the root.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        o.rect.setLeft(o.rect.left() + 12 * index.data(kDepthRole).toInt());
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        return { s.width() + 12 * index.data(kDepthRole).toInt(), 16 };
    }
};

// File rows are 18 pixels high.
class FileRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { QStyledItemDelegate::sizeHint(option, index).width(), 18 };
    }
};

// A list reads its folder again a moment after the folder changed on disk
// (entries made or removed by other programs); a burst of changes is read once.
constexpr int kRereadDelayMs = 250;

QFileSystemWatcher* watchFolder(QWidget* list, std::function<void()> reread)
{
    auto* watcher = new QFileSystemWatcher(list);
    auto* delay = new QTimer(list);
    delay->setSingleShot(true);
    delay->setInterval(kRereadDelayMs);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, delay, qOverload<>(&QTimer::start));
    QObject::connect(delay, &QTimer::timeout, list, std::move(reread));
    return watcher;
}

void watchOnly(QFileSystemWatcher& watcher, const std::string& folder)
{
    if (!watcher.directories().isEmpty())
        watcher.removePaths(watcher.directories());
    if (!folder.empty())
        watcher.addPath(PathToQString(folder));
}

} // namespace

// --- TvopFileListBox ---

TvopFileListBox::TvopFileListBox(QWidget* parent)
    : QListWidget(parent)
{
    setIconSize(QSize(16, 16));
    setUniformItemSizes(true);
    setItemDelegate(new FileRowDelegate(this));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    watcher_ = watchFolder(this, [this] { Update(); });
}

void TvopFileListBox::setDirectory(const std::string& folder)
{
    directory_ = normalFolder(folder);
    watchOnly(*watcher_, directory_);
    clear();
    Update();
}

void TvopFileListBox::selectPath(const std::string& path)
{
    for (int row = 0; row < count(); ++row)
        if (itemPath(row) == path) {
            setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            scrollToItem(item(row));
            return;
        }
}

void TvopFileListBox::setMask(const std::string& mask)
{
    mask_ = mask;
    Update();
}

void TvopFileListBox::Update()
{
    std::vector<std::string> selected = selectedNames();
    const std::string focused = focusedName();
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    clear();
    if (directory_.empty())
        return;
    QRegularExpression pattern;
    if (!mask_.empty())
        pattern = QRegularExpression(QRegularExpression::wildcardToRegularExpression(QString::fromStdString(mask_)),
            QRegularExpression::CaseInsensitiveOption);
    for (const DirEntry& e : readFolder(directory_, false)) {
        const QString shown = PathToQString(e.name);
        if (!mask_.empty() && !pattern.match(shown).hasMatch())
            continue;
        const std::string path = paths::JoinPath(directory_, e.name);
        auto* item = new QListWidgetItem(iconFor(e.name, path), shown, this);
        item->setData(kPathRole, bytes(path));
        item->setData(kNameRole, bytes(e.name));
        if (std::find(selected.begin(), selected.end(), e.name) != selected.end())
            item->setSelected(true);
        if (e.name == focused)
            setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    if (verticalScrollBar())
        verticalScrollBar()->setValue(scroll);
}

QIcon TvopFileListBox::iconFor(const std::string& name, const std::string& path)
{
    const std::string ext = vopStrings::LowerCase(vopStrings::ExtractFileExt(name));
    auto it = std::find(extensions_.begin(), extensions_.end(), ext);
    if (it != extensions_.end())
        return icons_[std::size_t(it - extensions_.begin())];
    // The icon theme's icon for the file's type, as the desktop shows it; what
    // the theme lacks the platform's provider fills in.
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(PathToQString(path), QMimeDatabase::MatchExtension);
    // Looking an icon up in the theme probes its folders; many extensions share
    // a type (every unknown one is plain data), so each type is looked up once.
    auto known = typeIcons_.find(type.name());
    QIcon icon;
    if (known != typeIcons_.end()) {
        icon = known->second;
    } else {
        icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
        if (icon.isNull()) {
            icon = QFileIconProvider().icon(QFileInfo(PathToQString(path)));
        }
        if (icon.isNull())
            icon = themeIcon({ "text-x-generic" }, QStyle::SP_FileIcon, this);
        typeIcons_.emplace(type.name(), icon);
    }
    extensions_.push_back(ext);
    icons_.push_back(icon);
    return icon;
}

std::string TvopFileListBox::itemName(int row) const
{
    const QListWidgetItem* i = item(row);
    return i ? str(i->data(kNameRole).toByteArray()) : std::string();
}

std::string TvopFileListBox::itemPath(int row) const
{
    const QListWidgetItem* i = item(row);
    return i ? str(i->data(kPathRole).toByteArray()) : std::string();
}

std::string TvopFileListBox::FileName() const
{
    const QListWidgetItem* i = currentItem();
    if (!i || !i->isSelected())
        return {};
    return str(i->data(kPathRole).toByteArray());
}

std::string TvopFileListBox::focusedName() const
{
    const QListWidgetItem* i = currentItem();
    return i ? str(i->data(kNameRole).toByteArray()) : std::string();
}

std::vector<std::string> TvopFileListBox::selectedNames() const
{
    std::vector<std::string> names;
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected())
            names.push_back(itemName(row));
    return names;
}

QMimeData* TvopFileListBox::mimeData(const QList<QListWidgetItem*>& items) const
{
    return dragData(this, FileName(), pathsOf(items));
}

// --- TvopDirectoryListBox ---

TvopDirectoryListBox::TvopDirectoryListBox(QWidget* parent)
    : QListWidget(parent)
{
    setIconSize(QSize(16, 16));
    setItemDelegate(new IndentDelegate(this));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    connect(this, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* i) { setDirectory(str(i->data(kPathRole).toByteArray())); });
    watcher_ = watchFolder(this, [this] { Update(); });
}

void TvopDirectoryListBox::Update()
{
    if (!directory_.empty() && isFolder(directory_))
        fill();
}

void TvopDirectoryListBox::setDirectory(const std::string& folder)
{
    const std::string normal = normalFolder(folder);
    if (folder.empty() || !isFolder(normal))
        return;
    // The folder shown already is kept up to date by its watcher: showing
    // another document of it (each switch) lists nothing again.
    if (normal == directory_ && count() > 0)
        return;
    directory_ = normal;
    watchOnly(*watcher_, directory_);
    fill();
    emit directoryChanged();
}

std::string TvopDirectoryListBox::entryPath(int row) const
{
    const QListWidgetItem* i = item(row);
    return i ? str(i->data(kPathRole).toByteArray()) : std::string();
}

void TvopDirectoryListBox::fill()
{
    clear();
    const QIcon open = themeIcon({ "folder-open" }, QStyle::SP_DirOpenIcon, this);
    const QIcon closed = themeIcon({ "folder" }, QStyle::SP_DirClosedIcon, this);
    auto add = [this](const QIcon& icon, const QString& text, const std::string& path, int depth) {
        auto* i = new QListWidgetItem(icon, text, this);
        i->setData(kPathRole, bytes(path));
        i->setData(kDepthRole, depth);
        i->setToolTip(PathToQString(path));
        return i;
    };
    add(themeIcon({ "drive-harddisk" }, QStyle::SP_DriveHDIcon, this), QStringLiteral("/"), "/", 0);
    int depth = 0;
    std::size_t at = 1;
    while (at < directory_.size()) {
        std::size_t slash = directory_.find('/', at);
        if (slash == std::string::npos)
            slash = directory_.size();
        add(open, PathToQString(directory_.substr(at, slash - at)), directory_.substr(0, slash), ++depth);
        at = slash + 1;
    }
    setCurrentRow(count() - 1);
    for (const DirEntry& e : readFolder(directory_, true))
        add(closed, PathToQString(e.name), paths::JoinPath(directory_, e.name), depth + 1);
}

QMimeData* TvopDirectoryListBox::mimeData(const QList<QListWidgetItem*>& items) const
{
    // The folder dragged is the entry under the mouse, not only the open one.
    return dragData(
        this, items.isEmpty() ? directory_ : str(items.first()->data(kPathRole).toByteArray()), pathsOf(items));
}

// --- TvopPathListBox ---

TvopPathListBox::TvopPathListBox(QWidget* parent)
    : QListWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

std::string TvopPathListBox::focusedPath() const
{
    const QListWidgetItem* i = currentItem();
    return i ? QStringToPath(i->text()) : std::string();
}

QMimeData* TvopPathListBox::mimeData(const QList<QListWidgetItem*>& items) const
{
    std::vector<std::string> paths;
    for (const QListWidgetItem* i : items)
        paths.push_back(QStringToPath(i->text()));
    return dragData(this, focusedPath(), paths);
}

// --- TvopDriveComboBox ---

TvopDriveComboBox::TvopDriveComboBox(QWidget* parent)
    : QComboBox(parent)
{
    Update();
    connect(this, &QComboBox::activated, this, [this](int index) { emit placeChosen(placePath(index)); });
}

void TvopDriveComboBox::Update()
{
    clear();
    addItem(themeIcon({ "drive-harddisk" }, QStyle::SP_DriveHDIcon, this), QStringLiteral("/"), QByteArray("/"));
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QLatin1String("/"))
        addItem(themeIcon({ "user-home", "folder-home" }, QStyle::SP_DirHomeIcon, this),
            QStringLiteral("Home (%1)").arg(home), QFile::encodeName(home));
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString root = v.rootPath();
        const QByteArray device = v.device();
        const bool removable = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/"))
            || root.startsWith(QLatin1String("/run/media/"));
        // Disks the system itself uses (boot, snaps) and the kernel's own file
        // systems are no places a user browses.
        const bool disk = device.startsWith("/dev/") && !root.startsWith(QLatin1String("/boot"))
            && !root.startsWith(QLatin1String("/snap/")) && !root.startsWith(QLatin1String("/var/"))
            && !root.startsWith(QLatin1String("/etc/"));
        if (root == QLatin1String("/") || root == home || !(removable || disk))
            continue;
        QString name = v.displayName();
        const QString text = name == root ? root : QStringLiteral("%1 (%2)").arg(name, root);
        addItem(themeIcon({ removable ? "drive-removable-media" : "drive-harddisk" }, QStyle::SP_DriveHDIcon, this),
            text, QFile::encodeName(root));
    }
}

std::string TvopDriveComboBox::placePath(int index) const
{
    return str(itemData(index).toByteArray());
}

void TvopDriveComboBox::showFolder(const std::string& folder)
{
    int best = 0;
    std::size_t bestLength = 0;
    for (int i = 0; i < count(); ++i) {
        const std::string p = placePath(i);
        const bool holds = folder == p || p == "/"
            || (folder.size() > p.size() && folder.compare(0, p.size(), p) == 0 && folder[p.size()] == '/');
        if (holds && p.size() >= bestLength) {
            best = i;
            bestLength = p.size();
        }
    }
    setCurrentIndex(best);
}
