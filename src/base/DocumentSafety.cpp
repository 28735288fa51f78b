#include "base/DocumentSafety.h"

#include "base/Documents.h"
#include "base/Paths.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/files/SharedLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

namespace {

// A recovery file is written this long after typing stops...
constexpr int kQuietDelayMs = 2000;
// ...and at least this often while typing goes on.
constexpr int kLongestGapMs = 30000;
// The bytes copied on the user-interface thread in one turn of its event loop:
// a few milliseconds, so that typing never waits for a large document.
constexpr std::size_t kCopySliceBytes = std::size_t(1) << 20;
// Another program's save is usually more than one write: its end is awaited.
constexpr int kSettleDelayMs = 150;

constexpr const char* kLockFile = "instances.lock";
constexpr const char* kOfferLockFile = "offering.lock";
std::string shownName(const std::string& path)
{
    return path.empty() ? kUnnamedDocument : path;
}

// Appends `count` bytes from `from` on of the text the two pieces make.
void appendRange(
    const std::pair<std::string_view, std::string_view>& pieces, std::size_t from, std::size_t count, std::string& out)
{
    const std::string_view first = pieces.first;
    if (from < first.size()) {
        const std::size_t n = std::min(count, first.size() - from);
        out.append(first.substr(from, n));
        from += n;
        count -= n;
    }
    if (count > 0)
        out.append(pieces.second.substr(from - first.size(), count));
}

std::string changedText(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

} // namespace

struct TDocumentSafety::CopyJob {
    SourceEditor::Document doc = nullptr;
    std::string file;
    std::string bytes; // copied so far, from the start of the document
    bool restart = false; // the document changed where it was copied already
};

TDocumentSafety::TDocumentSafety(Workbench& workbench, SafetyOptions options)
    : QObject(&workbench.mainWindow())
    , w_(workbench)
    , options_(std::move(options))
{
    TDocuments& docs = w_.docs();
    SourceEditor& editor = w_.editor();
    connect(&docs, &TDocuments::currentFileChanged, this, [this] {
        sync();
        emit modifiedChanged();
    });
    connect(&docs, &TDocuments::documentsClosed, this, &TDocumentSafety::sync);
    connect(&docs, &TDocuments::documentSaved, this, [this](const QString& path) { onSaved(QStringToPath(path)); });
    docs.mayOverwrite = [this](const std::string& path) { return mayOverwrite(path); };
    docs.isModified = [this](SourceEditor::Document doc) { return isModified(doc); };
    // The Window menu and the tabs mark the documents with unsaved changes.
    connect(this, &TDocumentSafety::modifiedChanged, &docs, &TDocuments::RebuildWindowMenu);
    connect(&docs, &TDocuments::parkedDocumentEdited, this, &TDocumentSafety::onParkedEdited);
    connect(&editor, &QsciScintilla::textChanged, this, &TDocumentSafety::onEdited);
    connect(&editor, &QsciScintillaBase::SCN_MODIFIED, this,
        [this](int position, int type, const char*, int, int, int, int, int, int, int) {
            onChangedAt(std::size_t(position), type);
        });
    connect(&editor, &QsciScintilla::modificationChanged, this, &TDocumentSafety::modifiedChanged);

    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settleTimer_.start(); });
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(kSettleDelayMs);
    connect(&settleTimer_, &QTimer::timeout, this, &TDocumentSafety::CheckFilesOnDisk);
    w_.mainWindow().installEventFilter(this);

    quietTimer_.setSingleShot(true);
    quietTimer_.setInterval(kQuietDelayMs);
    longestTimer_.setSingleShot(true);
    longestTimer_.setInterval(kLongestGapMs);
    connect(&quietTimer_, &QTimer::timeout, this, &TDocumentSafety::flushDue);
    connect(&longestTimer_, &QTimer::timeout, this, &TDocumentSafety::flushDue);
    copyTimer_.setInterval(0);
    connect(&copyTimer_, &QTimer::timeout, this, &TDocumentSafety::copySlice);
    writer_.setMaxThreadCount(1);

    if (options_.recovery) {
        std::error_code ec;
        std::filesystem::create_directories(options_.recoveryFolder, ec);
        instance_ = std::to_string(QCoreApplication::applicationPid()) + "-"
            + std::to_string(QDateTime::currentMSecsSinceEpoch());
        // Every running instance holds the first lock shared; the second is
        // held by the one instance that offers the files of earlier runs,
        // until the user has answered.
        lock_ = std::make_unique<SharedLock>(options_.recoveryFolder + kLockFile);
        offerLock_ = std::make_unique<SharedLock>(options_.recoveryFolder + kOfferLockFile);
        alone_ = offerLock_->tryExclusive() && lock_->tryExclusive();
        lock_->shared();
        if (!alone_)
            offerLock_.reset();
    }
    sync();
}

TDocumentSafety::~TDocumentSafety()
{
    writer_.waitForDone();
}

// ---------------------------------------------------------------- documents

// Follows the documents that are open: new ones are watched, closed ones lose
// their recovery files.
void TDocumentSafety::sync()
{
    std::map<SourceEditor::Document, std::string> live;
    for (const auto& entry : w_.docs().documents())
        live[entry.record->text] = entry.path;
    if (w_.docs().currentFileName().empty())
        live[w_.editor().currentDocument()] = std::string();
    std::vector<SourceEditor::Document> gone;
    for (const auto& [doc, t] : tracked_) {
        auto it = live.find(doc);
        if (it == live.end() || it->second != t.path)
            gone.push_back(doc);
    }
    for (SourceEditor::Document doc : gone)
        forget(doc);
    for (const auto& [doc, path] : live) {
        if (tracked_.count(doc))
            continue;
        Tracked& t = tracked_[doc];
        t.path = path;
        t.highlighterFor = path;
        if (!path.empty()) {
            t.known = t.seen = FileStamp::of(path);
            watcher_.addPath(PathToQString(path));
        }
    }
}

void TDocumentSafety::forget(SourceEditor::Document doc)
{
    auto it = tracked_.find(doc);
    if (it == tracked_.end())
        return;
    removeRecoveryFile(doc);
    const std::string path = it->second.path;
    tracked_.erase(it);
    const bool stillOpen
        = std::any_of(tracked_.begin(), tracked_.end(), [&](const auto& other) { return other.second.path == path; });
    if (!path.empty() && !stillOpen)
        watcher_.removePath(PathToQString(path));
}

bool TDocumentSafety::isModified(SourceEditor::Document doc) const
{
    auto it = tracked_.find(doc);
    if (it != tracked_.end() && it->second.forcedModified)
        return true;
    if (!w_.editor().documentModified(doc))
        return false;
    // An unnamed text that was typed and deleted again is nothing to keep.
    if (it == tracked_.end() || it->second.path.empty()) {
        const auto pieces = w_.editor().documentPieces(doc);
        return pieces.first.size() + pieces.second.size() > 0;
    }
    return true;
}

bool TDocumentSafety::currentModified() const
{
    return isModified(w_.editor().currentDocument());
}

TDocumentSafety::Tracked* TDocumentSafety::trackedCurrent()
{
    auto it = tracked_.find(w_.editor().currentDocument());
    return it == tracked_.end() ? nullptr : &it->second;
}

std::vector<std::string> TDocumentSafety::modifiedFiles()
{
    sync();
    std::vector<std::string> files;
    for (const auto& [doc, t] : tracked_)
        if (isModified(doc))
            files.push_back(t.path);
    return files;
}

void TDocumentSafety::highlighterChosen(const std::string& fileName)
{
    if (Tracked* t = trackedCurrent())
        t->highlighterFor = fileName;
}

std::string TDocumentSafety::highlighterFor(const std::string& path)
{
    sync();
    for (const auto& [doc, t] : tracked_)
        if (t.path == path)
            return t.highlighterFor;
    return path;
}

// A change behind the copy under way is read by the copy as it goes on; one in
// the part copied already starts it again, so a file never mixes two states
// of a document.
void TDocumentSafety::onChangedAt(std::size_t position, int type)
{
    // Told before the change: the editor's notices of finished changes are off
    // while no screen reader listens.
    constexpr int kTextChanges = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;
    if (copy_ && (type & kTextChanges) && copy_->doc == w_.editor().currentDocument() && position < copy_->bytes.size())
        copy_->restart = true;
}

void TDocumentSafety::onEdited()
{
    Tracked* t = trackedCurrent();
    if (!t || !options_.recovery)
        return;
    t->recoveryDue = true;
    quietTimer_.start();
    if (!longestTimer_.isActive())
        longestTimer_.start();
}

void TDocumentSafety::onParkedEdited(int index)
{
    sync();
    auto it = tracked_.find(w_.docs().documents()[std::size_t(index)].record->text);
    if (it == tracked_.end() || !options_.recovery)
        return;
    it->second.recoveryDue = true;
    quietTimer_.start();
}

void TDocumentSafety::onSaved(const std::string& path)
{
    Tracked* t = trackedCurrent();
    if (!t || t->path != path)
        return;
    t->known = t->seen = FileStamp::of(path);
    t->forcedModified = false;
    t->recoveryDue = false;
    removeRecoveryFile(w_.editor().currentDocument());
    // A save renames a new file over the old one, which the watcher then lost.
    watcher_.addPath(PathToQString(path));
    emit modifiedChanged();
}

void TDocumentSafety::markModified(Tracked& t)
{
    t.forcedModified = true;
    if (options_.recovery) {
        t.recoveryDue = true;
        quietTimer_.start();
    }
    emit modifiedChanged();
}

// ---------------------------------------------------------------- closing

bool TDocumentSafety::mayClose()
{
    if (unattended_) {
        // Nobody can answer: the unsaved documents are kept for the next start.
        if (options_.recovery)
            writeRecoveryNow();
        return true;
    }
    if (!options_.askOnExit)
        return true;
    sync();
    // The unnamed text first: showing any other document would let it go.
    std::vector<SourceEditor::Document> unsaved;
    const SourceEditor::Document current = w_.editor().currentDocument();
    if (w_.docs().currentIndex() < 0 && isModified(current))
        unsaved.push_back(current);
    for (const auto& entry : w_.docs().documents())
        if (isModified(entry.record->text))
            unsaved.push_back(entry.record->text);
    if (unsaved.empty())
        return true;
    std::string text = unsaved.size() == 1
        ? "Save changes to 1 document before closing?"
        : "Save changes to " + std::to_string(unsaved.size()) + " documents before closing?";
    text += "\n";
    for (SourceEditor::Document doc : unsaved) {
        const std::string& path = tracked_[doc].path;
        text += "\n" + (path.empty() ? w_.docs().UnnamedName(doc) : path);
    }
    switch (w_.dialogs().confirm(text, true)) {
    case DialogAnswer::Yes:
        return saveAll(unsaved);
    case DialogAnswer::No:
        return true;
    default:
        return false;
    }
}

// Saves each document as "&Save" does; a cancelled name or a failed save
// keeps the window open.
bool TDocumentSafety::saveAll(const std::vector<SourceEditor::Document>& unsaved)
{
    TDocuments& docs = w_.docs();
    try {
        for (SourceEditor::Document doc : unsaved) {
            if (const int i = docs.IndexOfDocument(doc); i >= 0)
                docs.WindowItemClick(i);
            docs.Save1Click();
            if (docs.currentFileName().empty() || isModified(w_.editor().currentDocument()))
                return false;
        }
    } catch (const std::exception& e) {
        w_.dialogs().showError(e.what());
        return false;
    }
    return true;
}

void TDocumentSafety::finish()
{
    quietTimer_.stop();
    longestTimer_.stop();
    if (!unattended_) {
        std::vector<SourceEditor::Document> all;
        for (const auto& entry : tracked_)
            all.push_back(entry.first);
        for (SourceEditor::Document doc : all)
            removeRecoveryFile(doc);
    }
    copy_.reset();
    copyQueue_.clear();
    copyTimer_.stop();
    tracked_.clear();
    waitForWriter();
}

// ---------------------------------------------------------------- recovery files

void TDocumentSafety::flushDue()
{
    quietTimer_.stop();
    longestTimer_.stop();
    sync();
    for (auto& [doc, t] : tracked_) {
        if (!t.recoveryDue)
            continue;
        t.recoveryDue = false;
        if (!isModified(doc))
            removeRecoveryFile(doc);
        else if (std::find(copyQueue_.begin(), copyQueue_.end(), doc) == copyQueue_.end())
            copyQueue_.push_back(doc);
    }
    if (!copyQueue_.empty() || copy_)
        copyTimer_.start();
}

void TDocumentSafety::writeRecoveryNow()
{
    if (!options_.recovery)
        return;
    sync();
    for (auto& [doc, t] : tracked_)
        if (isModified(doc))
            t.recoveryDue = true;
    flushDue();
    copyAll();
    waitForWriter();
}

void TDocumentSafety::copyAll()
{
    while (copy_ || !copyQueue_.empty())
        copySlice();
    copyTimer_.stop();
}

void TDocumentSafety::waitForWriter()
{
    writer_.waitForDone();
}

RecoveryState TDocumentSafety::stateOf(SourceEditor::Document doc, const Tracked& t) const
{
    RecoveryState s;
    SourceEditor& e = w_.editor();
    s.fileName = t.path;
    s.highlighterFor = t.highlighterFor;
    s.encoding = codepage::NameOf(e.documentEncoding(doc));
    if (doc == e.currentDocument()) {
        s.selStart = e.selStartNumber();
        s.selEnd = e.selEndNumber();
        s.topLine = e.topLine();
    } else if (const int i = w_.docs().IndexOfDocument(doc); i >= 0) {
        const TFileObject& r = *w_.docs().documents()[std::size_t(i)].record;
        s.selStart = r.selStart;
        s.selEnd = r.selEnd;
        s.topLine = r.topLine;
    }
    for (int i = 0; i < int(s.bookmarks.size()); ++i)
        s.bookmarks[std::size_t(i)] = e.documentBookmark(doc, i);
    s.changedAt = std::int64_t(std::time(nullptr));
    return s;
}

void TDocumentSafety::startCopy(SourceEditor::Document doc)
{
    Tracked& t = tracked_[doc];
    if (t.recoveryFile.empty())
        t.recoveryFile
            = options_.recoveryFolder + instance_ + "-" + std::to_string(++nextRecoveryNumber_) + recovery::kExtension;
    auto job = std::make_unique<CopyJob>();
    job->doc = doc;
    job->file = t.recoveryFile;
    copy_ = std::move(job);
}

// One slice of the copy under way, or the start of the next one. The bytes
// are read where the editor keeps them, a few megabytes a turn of the event
// loop; the state that goes with them is taken when the last slice is in.
void TDocumentSafety::copySlice()
{
    if (!copy_) {
        if (copyQueue_.empty()) {
            copyTimer_.stop();
            return;
        }
        const SourceEditor::Document doc = copyQueue_.front();
        copyQueue_.erase(copyQueue_.begin());
        if (tracked_.count(doc))
            startCopy(doc);
        return;
    }
    CopyJob& job = *copy_;
    if (std::exchange(job.restart, false))
        job.bytes.clear(); // keeps its memory, already touched
    const auto pieces = w_.editor().documentPieces(job.doc);
    const std::size_t total = pieces.first.size() + pieces.second.size();
    const std::size_t done = job.bytes.size();
    if (job.bytes.capacity() < total)
        job.bytes.reserve(total);
    appendRange(pieces, done, std::min(kCopySliceBytes, total - done), job.bytes);
    if (job.bytes.size() < total)
        return;
    std::string header = recovery::Header(stateOf(job.doc, tracked_[job.doc]), total);
    handToWriter(job.file, std::move(header), std::move(job.bytes));
    copy_.reset();
}

// The header and the bytes are put together by the writer's thread: a copy of
// a large document is no work for the user-interface thread.
void TDocumentSafety::handToWriter(const std::string& file, std::string header, std::string bytes)
{
    auto data = std::make_shared<std::pair<std::string, std::string>>(std::move(header), std::move(bytes));
    writer_.start([this, file, data] {
        try {
            data->first += data->second;
            data->second = std::string();
            vopStrings::WriteFileText(file, data->first);
        } catch (const std::exception& e) {
            const QString message = QString::fromStdString(e.what());
            QMetaObject::invokeMethod(
                this, [this, message] { w_.setStatusText(1, message); }, Qt::QueuedConnection);
        }
    });
}

void TDocumentSafety::removeRecoveryFile(SourceEditor::Document doc)
{
    if (copy_ && copy_->doc == doc)
        copy_.reset();
    std::erase(copyQueue_, doc);
    auto it = tracked_.find(doc);
    if (it == tracked_.end() || it->second.recoveryFile.empty())
        return;
    const std::string file = it->second.recoveryFile;
    it->second.recoveryFile.clear();
    writer_.start([file] { std::remove(file.c_str()); });
}

// ---------------------------------------------------------------- start-up

std::vector<RecoveredDocument> TDocumentSafety::leftRecoveryFiles() const
{
    std::vector<RecoveredDocument> found;
    const QDir folder(PathToQString(options_.recoveryFolder));
    const QString pattern = QStringLiteral("*") + QString::fromLatin1(recovery::kExtension);
    for (const QString& name : folder.entryList({ pattern }, QDir::Files, QDir::Name)) {
        // A file that cannot be read as one is left where it is, untouched.
        if (auto doc = recovery::Read(options_.recoveryFolder + QStringToPath(name)))
            found.push_back(std::move(*doc));
    }
    std::stable_sort(found.begin(), found.end(),
        [](const RecoveredDocument& a, const RecoveredDocument& b) { return a.state.changedAt < b.state.changedAt; });
    return found;
}

void TDocumentSafety::OfferRecovery()
{
    if (!alone_)
        return;
    const std::vector<RecoveredDocument> found = leftRecoveryFiles();
    if (!found.empty()) {
        std::string text = "Recover unsaved documents?\n";
        for (const RecoveredDocument& doc : found)
            text += "\n" + shownName(doc.state.fileName) + " (last changed " + changedText(doc.state.changedAt) + ")";
        const DialogAnswer answer = w_.dialogs().choose(text, { "Recover", "Discard", "Later" });
        if (answer == DialogAnswer::Yes)
            recover(found);
        else if (answer == DialogAnswer::No)
            discard(found);
    }
    alone_ = false;
    offerLock_.reset();
}

void TDocumentSafety::discard(const std::vector<RecoveredDocument>& found)
{
    for (const RecoveredDocument& doc : found)
        std::remove(doc.recoveryFile.c_str());
}

// Each document comes back modified, on its file (or as the unnamed text), as
// it was shown; its recovery file stays its own until it is saved or closed.
void TDocumentSafety::recover(const std::vector<RecoveredDocument>& found)
{
    TDocuments& docs = w_.docs();
    SourceEditor& e = w_.editor();
    for (const RecoveredDocument& doc : found) {
        const RecoveryState& s = doc.state;
        w_.runCommand([&] {
            // The bytes kept are the editor's text, saved in the encoding noted.
            const auto encoding = codepage::ByName(s.encoding);
            const auto kept = encoding ? std::optional(codepage::Encoding::Utf8) : std::nullopt;
            if (const int i = docs.IndexOf(s.fileName); !s.fileName.empty() && i >= 0) {
                docs.WindowItemClick(i);
                docs.ReplaceDocumentText(s.fileName, doc.bytes, kept);
            } else {
                docs.OpenRecovered(s.fileName, doc.bytes, kept);
            }
            if (encoding)
                e.setDocumentEncoding(*encoding);
            sync();
            if (s.selStart != 0) {
                e.setSelStartNumber(s.selStart - 1);
                if (s.selEnd != 0)
                    e.setSelEndNumber(s.selEnd - 1);
            }
            e.setTopLine(s.topLine);
            for (int i = 0; i < int(s.bookmarks.size()); ++i) {
                const auto [column, line] = s.bookmarks[std::size_t(i)];
                if (line >= 1 && line <= e.lineCountOfText())
                    e.setBookmark(i, column, line);
            }
            if (applyHighlighter && s.highlighterFor != s.fileName)
                applyHighlighter(s.highlighterFor);
            Tracked& t = *trackedCurrent();
            t.highlighterFor = s.highlighterFor;
            t.recoveryFile = doc.recoveryFile;
            t.forcedModified = true;
            emit modifiedChanged();
        });
    }
}

// ---------------------------------------------------------------- files on disk

bool TDocumentSafety::eventFilter(QObject* watched, QEvent* event)
{
    // Watchers miss changes on some file systems: the window's activation
    // is when a user back from another program expects them noticed.
    if (watched == &w_.mainWindow() && event->type() == QEvent::WindowActivate)
        settleTimer_.start();
    return QObject::eventFilter(watched, event);
}

void TDocumentSafety::CheckFilesOnDisk()
{
    if (asking_)
        return;
    sync();
    std::vector<SourceEditor::Document> changed;
    for (const auto& [doc, t] : tracked_)
        if (!t.path.empty() && FileStamp::of(t.path) != t.seen)
            changed.push_back(doc);
    for (SourceEditor::Document doc : changed) {
        auto it = tracked_.find(doc);
        if (it != tracked_.end())
            reactToFile(doc, it->second);
    }
}

void TDocumentSafety::reactToFile(SourceEditor::Document doc, Tracked& t)
{
    const FileStamp now = FileStamp::of(t.path);
    const std::string path = t.path;
    if (!now.exists) {
        t.seen = now;
        markModified(t);
        w_.setStatusText(1, PathToQString(path) + QStringLiteral(" was deleted"));
        return;
    }
    // A file written again by a program that renames its new file over the
    // old one is a new file for the watcher.
    watcher_.addPath(PathToQString(path));
    if (!isModified(doc)) {
        reload(t, now);
        return;
    }
    asking_ = true;
    const DialogAnswer answer
        = w_.dialogs().confirm(path + " was changed by another program. Reload it and lose your changes?");
    asking_ = false;
    auto it = tracked_.find(doc);
    if (it == tracked_.end())
        return;
    if (answer == DialogAnswer::Yes) {
        reload(it->second, now);
    } else {
        it->second.seen = now;
        markModified(it->second);
    }
}

void TDocumentSafety::reload(Tracked& t, const FileStamp& now)
{
    const std::string path = t.path;
    w_.runCommand([&] {
        const std::string bytes = vopStrings::ReadFileText(path);
        TDocuments& docs = w_.docs();
        const int i = docs.IndexOf(path);
        if (i < 0)
            return;
        SourceEditor::Document old = docs.documents()[std::size_t(i)].record->text;
        Tracked kept = t;
        removeRecoveryFile(old);
        tracked_.erase(old);
        docs.ReplaceDocumentText(path, bytes);
        kept.known = kept.seen = now;
        kept.forcedModified = false;
        kept.recoveryDue = false;
        kept.recoveryFile.clear();
        tracked_[docs.documents()[std::size_t(i)].record->text] = kept;
        emit modifiedChanged();
        w_.setStatusText(1, PathToQString(path) + QStringLiteral(" was changed by another program and reloaded"));
    });
}

bool TDocumentSafety::mayOverwrite(const std::string& path)
{
    const Tracked* t = trackedCurrent();
    const FileStamp now = FileStamp::of(path);
    if (!t || t->path != path || !now.exists || now == t->known)
        return true;
    return w_.dialogs().confirm(path + " was changed by another program since you opened it. Overwrite it?")
        == DialogAnswer::Yes;
}
