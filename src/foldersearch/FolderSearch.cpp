#include "foldersearch/FolderSearch.h"

#include "base/Documents.h"
#include "base/Paths.h"
#include "base/ReplacementCount.h"
#include "base/Workbench.h"
#include "base/vopFileListBox.h"
#include "base/vopStrings.h"
#include "foldersearch/FindReplaceU.h"
#include "foldersearch/FolderRun.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// How often the window looks at a run: often enough for a smooth progress
// bar, seldom enough to leave the user-interface thread free.
constexpr int kPollInterval = 30;
// The found list's items are 16 pixels high.
constexpr int kFoundItemHeight = 16;
constexpr int kProgressWidth = 160;
// A report of unreadable files names this many and counts the rest.
constexpr std::size_t kMostNamedFiles = 20;

const char* const kFolderCommands[] = { "FindText1", "FindandReplaceText1" };

// The found list shows each path without the folder the search started at.
class FoundItemDelegate : public QStyledItemDelegate {
public:
    FoundItemDelegate(const std::string& root, QObject* parent)
        : QStyledItemDelegate(parent)
        , root_(root)
    {
    }

    QString displayText(const QVariant& value, const QLocale&) const override
    {
        const QString path = value.toString();
        const QString root = PathToQString(root_);
        const int at = root.isEmpty() ? -1 : path.indexOf(root, 0, Qt::CaseSensitive);
        return at < 0 ? path : QString(path).remove(at, root.size());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { QStyledItemDelegate::sizeHint(option, index).width(), kFoundItemHeight };
    }

private:
    const std::string& root_;
};

std::string namedFiles(const std::vector<std::string>& paths)
{
    std::string text;
    for (std::size_t i = 0; i < paths.size() && i < kMostNamedFiles; ++i)
        text += "\n" + paths[i];
    if (paths.size() > kMostNamedFiles)
        text += "\n(and " + std::to_string(paths.size() - kMostNamedFiles) + " more)";
    return text;
}

bool isUnder(const std::string& path, const std::string& root)
{
    if (root.empty())
        return false;
    const std::string folder = root.back() == '/' ? root : root + '/';
    return path.compare(0, folder.size(), folder) == 0;
}

std::string bytesOf(const std::pair<std::string_view, std::string_view>& pieces)
{
    std::string bytes;
    bytes.reserve(pieces.first.size() + pieces.second.size());
    return bytes.append(pieces.first).append(pieces.second);
}

} // namespace

TFolderSearch::TFolderSearch(Workbench& workbench)
    : w_(workbench)
    , openPaths_(std::make_shared<foldersearch::OpenPaths>())
{
    connect(&w_.docs(), &TDocuments::documentsListed, this, &TFolderSearch::followOpenFiles);
    connect(&w_.docs(), &TDocuments::documentOpening, this, [this](const QString& path) {
        opening_ = QStringToPath(path);
        openPaths_->add(opening_);
    });
    followOpenFiles();
    buildFoundBox();
    buildRunBar();
    // Made once, so that its fields keep what was typed last.
    FindReplaceF = new TFindReplaceF(&w_.mainWindow());

    const std::pair<const char*, void (TFolderSearch::*)()> commands[] = {
        { "ExtractExtensions1", &TFolderSearch::ExtractExtensions1Click },
        { "FindText1", &TFolderSearch::FindText1Click },
        { "FindandReplaceText1", &TFolderSearch::FindandReplaceText1Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
}

TFolderSearch::~TFolderSearch()
{
    // The run's threads end before the list they fill goes.
    run_.reset();
    if (qApp)
        qApp->removeEventFilter(this);
}

void TFolderSearch::buildFoundBox()
{
    FoundBox = new TvopPathListBox;
    FoundBox->setObjectName(QStringLiteral("FoundBox"));
    FoundBox->setToolTip(QStringLiteral("Found Files"));
    FoundBox->setUniformItemSizes(true);
    FoundBox->setItemDelegate(new FoundItemDelegate(foundRoot, FoundBox));
    connect(FoundBox, &QListWidget::itemDoubleClicked, this, [this] { w_.runCommand([this] { FoundBoxDblClick(); }); });
}

void TFolderSearch::buildRunBar()
{
    runBar_ = new QWidget;
    runBar_->setObjectName(QStringLiteral("FolderRunBar"));
    auto* layout = new QHBoxLayout(runBar_);
    layout->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("FolderRunProgress"));
    progress_->setFixedWidth(kProgressWidth);
    progress_->setFormat(QStringLiteral("%v of %m"));
    cancel_ = new QToolButton;
    cancel_->setObjectName(QStringLiteral("FolderRunCancel"));
    cancel_->setText(QStringLiteral("Cancel"));
    cancel_->setToolTip(QStringLiteral("Stop after the file in hand (Escape)"));
    layout->addWidget(progress_);
    layout->addWidget(cancel_);
    connect(cancel_, &QToolButton::clicked, this, &TFolderSearch::cancelRun);
    // Hidden before it joins the status bar, which would otherwise show it
    // and make room for it.
    runBar_->hide();
    w_.addStatusWidget(runBar_);

    poll_ = new QTimer(this);
    poll_->setInterval(kPollInterval);
    connect(poll_, &QTimer::timeout, this, &TFolderSearch::pollRun);
}

void TFolderSearch::ExtractExtensions1Click()
{
    // Taken exactly as typed: blanks belong to an item, and an empty item
    // stands for files without an extension.
    const auto typed = w_.dialogs().inputBox(
        "Quorvel Extracting and Searching", "Enter comma-seperated list of extensions to include", searchExtensions);
    if (typed && !typed->empty())
        searchExtensions = *typed;
}

void TFolderSearch::FindText1Click()
{
    SearchTexts& texts = w_.searchTexts();
    const auto typed = w_.dialogs().inputBox("Quorvel Search in Files", "Enter text to search for", texts.searchText);
    if (!typed)
        return;
    texts.searchText = *typed;
    foldersearch::FolderJob job;
    job.searchText = texts.searchText;
    startRun(job);
}

void TFolderSearch::FindandReplaceText1Click()
{
    if (!w_.dialogs().showModal(*FindReplaceF))
        return;
    SearchTexts& texts = w_.searchTexts();
    texts.searchText = QStringToPath(FindReplaceF->edFind->text());
    texts.replaceText = QStringToPath(FindReplaceF->edReplace->text());
    foldersearch::FolderJob job;
    job.searchText = texts.searchText;
    job.replaceText = texts.replaceText;
    job.replace = true;
    job.caseSensitive = FindReplaceF->ckCase->isChecked();
    startRun(job);
}

void TFolderSearch::startRun(const foldersearch::FolderJob& base)
{
    if (run_)
        return;
    FoundBox->clear();
    foundRoot = currentFolder ? currentFolder() : std::string();
    foldersearch::FolderJob job = base;
    job.root = foundRoot;
    job.extensions = searchExtensions;
    replacing_ = job.replace;
    sought_ = job.searchText;
    replacement_ = job.replaceText;
    caseSensitive_ = job.caseSensitive;
    openReplaced_ = {};
    leftUnchanged_.clear();
    // No file is being opened now: one that failed to open is not open.
    opening_.clear();
    followOpenFiles();
    if (replacing_)
        replaceInOpenDocuments(job);
    job.openNow = openPaths_;
    run_ = std::make_unique<foldersearch::TFolderRun>(std::move(job));

    for (const char* name : kFolderCommands)
        if (QAction* a = w_.action(QString::fromLatin1(name)))
            a->setEnabled(false);
    progress_->setRange(0, 0);
    runBar_->show();
    qApp->installEventFilter(this);
    poll_->start();
}

// A file open in the editor is changed in its document, never behind it on
// disk: the user's unsaved changes stay, the change is one undoable step, and
// the document then has changes to save.
void TFolderSearch::replaceInOpenDocuments(foldersearch::FolderJob& job)
{
    TDocuments& docs = w_.docs();
    const vopStrings::ExtensionFilter filter(job.extensions);
    for (int i = 0; i < int(docs.documents().size()); ++i) {
        const TDocuments::Entry& entry = docs.documents()[std::size_t(i)];
        if (entry.path.empty() || !isUnder(entry.path, job.root) || !filter.keeps(entry.path))
            continue;
        job.openFiles.push_back(entry.path);
        replaceInDocument(i);
    }
}

void TFolderSearch::replaceInDocument(int index)
{
    TDocuments& docs = w_.docs();
    const TDocuments::Entry& entry = docs.documents()[std::size_t(index)];
    if (sought_.empty())
        return;
    const std::string text = bytesOf(w_.editor().documentPieces(entry.record->text));
    // Listed as a file on disk is: when it holds the text in any case.
    if (vopStrings::FindFromNoCase(sought_, text, 1) == 0)
        return;
    const foldersearch::ReplacedSpan span
        = foldersearch::ReplaceOccurrences(text, sought_, replacement_, caseSensitive_);
    const QString path = PathToQString(entry.path);
    if (span.count > 0)
        docs.ReplaceInDocument(index, long(span.from), long(span.to), span.bytes);
    openReplaced_.replacements += span.count;
    openReplaced_.files += span.count > 0 ? 1 : 0;
    new QListWidgetItem(path, FoundBox);
}

void TFolderSearch::takeOverFromRun(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        const int index = w_.docs().IndexOf(path);
        if (index >= 0)
            replaceInDocument(index);
        else
            leftUnchanged_.push_back(path);
    }
}

// The list is made again while a file is being read into its document (its
// marks change): the file counts as open from before it is read.
void TFolderSearch::followOpenFiles()
{
    std::vector<std::string> paths;
    for (const TDocuments::Entry& entry : w_.docs().documents())
        if (!entry.path.empty())
            paths.push_back(entry.path);
    if (std::find(paths.begin(), paths.end(), opening_) != paths.end())
        opening_.clear();
    if (!opening_.empty())
        paths.push_back(opening_);
    openPaths_->assign(std::move(paths));
}

void TFolderSearch::pollRun()
{
    if (!run_)
        return;
    const bool finished = run_->finished();
    showProgress(run_->takeProgress());
    if (finished)
        endRun();
}

void TFolderSearch::showProgress(const foldersearch::FolderProgress& p)
{
    for (const std::string& path : p.found)
        new QListWidgetItem(PathToQString(path), FoundBox);
    takeOverFromRun(p.leftToDocuments);
    // Until the walk ends the number of files is not known: the bar only moves.
    if (p.walkDone)
        progress_->setRange(0, int(p.filesFound));
    if (p.walkDone || p.filesDone > 0)
        progress_->setValue(int(p.filesDone));
    if (!p.currentPath.empty())
        w_.setStatusText(1, PathToQString(p.currentPath));
}

void TFolderSearch::endRun()
{
    poll_->stop();
    qApp->removeEventFilter(this);
    runBar_->hide();
    for (const char* name : kFolderCommands)
        if (QAction* a = w_.action(QString::fromLatin1(name)))
            a->setEnabled(true);
    const foldersearch::FolderOutcome o = run_->outcome();
    run_.reset();

    if (!o.failure.empty()) {
        // The failing file stays in the status bar, and the focus where it was.
        w_.setStatusText(1, PathToQString(o.failedPath));
        w_.dialogs().showError(o.failure + "\n\nThe replacement stopped there; " + std::to_string(o.rewritten)
            + (o.rewritten == 1 ? " file was" : " files were") + " rewritten before it.");
        return;
    }
    QString status;
    if (o.cancelled)
        status = QStringLiteral("Stopped after %1 of %2 files").arg(o.filesDone).arg(o.filesFound);
    if (replacing_) {
        const QString count
            = ReplacementCount(o.replacements + openReplaced_.replacements, o.filesChanged + openReplaced_.files);
        status = status.isEmpty() ? count : status + QStringLiteral("; ") + count;
    }
    // A tree without files of the listed kinds ends a search quietly; a
    // replacement still says what it did, and leaves the focus alone.
    const bool nothingTaken = o.filesFound == 0 && !o.cancelled && FoundBox->count() == 0;
    if (nothingTaken && !replacing_)
        return;
    w_.setStatusText(1, status);
    if (nothingTaken)
        return;
    if (w_.editorPageShown())
        w_.editor().setFocus();
    if (!o.unreadable.empty())
        w_.dialogs().showError(std::to_string(o.unreadable.size())
            + (o.unreadable.size() == 1 ? " file could not be read and was left out:"
                                        : " files could not be read and were left out:")
            + namedFiles(o.unreadable));
    if (!leftUnchanged_.empty())
        w_.dialogs().showError(std::to_string(leftUnchanged_.size())
            + (leftUnchanged_.size() == 1
                    ? " file was opened and closed during the replacement and was not changed:"
                    : " files were opened and closed during the replacement and were not changed:")
            + namedFiles(leftUnchanged_));
}

void TFolderSearch::cancelRun()
{
    if (run_)
        run_->cancel();
}

void TFolderSearch::waitForRun()
{
    if (!run_)
        return;
    run_->wait();
    pollRun();
}

bool TFolderSearch::eventFilter(QObject* watched, QEvent* event)
{
    // Escape anywhere in the main window stops a run.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (run_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && widget
        && widget->window() == &w_.mainWindow()) {
        cancelRun();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TFolderSearch::FoundBoxDblClick()
{
    const QListWidgetItem* item = FoundBox->currentItem();
    if (!item || !item->isSelected())
        return;
    const std::string path = QStringToPath(item->text());
    if (!paths::IsFile(path))
        return;
    if (isMediaFile && isMediaFile(path)) {
        if (showMediaFile)
            showMediaFile(path);
        return;
    }
    w_.docs().OpenDocument(path);
    w_.ShowEditor();
    if (findInOpenedFile)
        findInOpenedFile();
}
