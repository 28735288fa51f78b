#pragma once
// Keeps the user's work safe beyond saving: which documents have unsaved
// changes, the question about them when the window closes, recovery files
// written in the background while there are unsaved changes (and offered at
// the next start after a crash), and files that other programs change or
// delete while they are open.
#include "base/RecoveryFile.h"
#include "platform/editor/SourceEditor.h"
#include "platform/files/FileStamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SharedLock;
class Workbench;

struct SafetyOptions {
    // The folder of the recovery files, ending with "/".
    std::string recoveryFolder;
    // Whether unsaved documents are kept in recovery files (and offered at start).
    bool recovery = false;
    // Whether closing the window asks about unsaved documents.
    bool askOnExit = false;
};

class TDocumentSafety : public QObject {
    Q_OBJECT
public:
    TDocumentSafety(Workbench& workbench, SafetyOptions options);
    ~TDocumentSafety() override;

    bool currentModified() const;
    // The unsaved documents by their file names ("" for the unnamed text).
    std::vector<std::string> modifiedFiles();

    // The window is about to close: asks about unsaved documents (or, closing
    // unattended, keeps them in recovery files). False: the window stays.
    bool mayClose();
    // From now on nobody answers: closing keeps unsaved documents in recovery
    // files instead of asking.
    void closeUnattended() { unattended_ = true; }
    // The window closed: the recovery files of the documents it closed go
    // (unless they were kept for an unattended close) and the writer finishes.
    void finish();

    // At start: recovery files left by a run that ended without closing are
    // offered, unless another instance is running on the same folder.
    void OfferRecovery();
    // Compares the open documents' files with what they were when last read
    // or saved, and acts on the changes.
    void CheckFilesOnDisk();
    // Writes the recovery files of the documents changed since their last one
    // now (they are written by themselves a little after typing stops).
    void writeRecoveryNow();
    // Waits until what was handed to the background writer is on disk.
    void waitForWriter();

    // The user chose the shown document's highlighter by a file name's extension.
    void highlighterChosen(const std::string& fileName);
    // The file name whose extension gives an open document its highlighter.
    std::string highlighterFor(const std::string& path);
    // The highlighter of the shown document follows a file name's extension.
    std::function<void(const std::string& fileName)> applyHighlighter;

signals:
    // The shown document became modified or unmodified.
    void modifiedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tracked {
        std::string path;
        FileStamp known; // the file as last read or saved by the program
        FileStamp seen; // the file as last acted upon
        bool forcedModified = false; // differs from its file though at its save point
        bool recoveryDue = false;
        std::string recoveryFile;
        std::string highlighterFor;
    };
    struct CopyJob;

    void sync();
    bool isModified(SourceEditor::Document doc) const;
    Tracked* trackedCurrent();
    void forget(SourceEditor::Document doc);
    void onEdited();
    void onChangedAt(std::size_t position, int type);
    void onSaved(const std::string& path);
    void onParkedEdited(int index);
    bool mayOverwrite(const std::string& path);
    bool saveAll(const std::vector<SourceEditor::Document>& unsaved);
    void reactToFile(SourceEditor::Document doc, Tracked& t);
    void reload(Tracked& t, const FileStamp& now);
    void markModified(Tracked& t);

    void flushDue();
    void startCopy(SourceEditor::Document doc);
    void copySlice();
    void copyAll();
    void handToWriter(const std::string& file, std::string header, std::string bytes);
    void removeRecoveryFile(SourceEditor::Document doc);
    RecoveryState stateOf(SourceEditor::Document doc, const Tracked& t) const;
    std::vector<RecoveredDocument> leftRecoveryFiles() const;
    void recover(const std::vector<RecoveredDocument>& found);
    void discard(const std::vector<RecoveredDocument>& found);

    Workbench& w_;
    SafetyOptions options_;
    bool unattended_ = false;
    bool alone_ = false; // no other instance runs on the folder: its files may be offered
    bool asking_ = false; // a question about a changed file is up
    std::map<SourceEditor::Document, Tracked> tracked_;
    QFileSystemWatcher watcher_;
    QTimer quietTimer_; // typing stopped a while ago
    QTimer longestTimer_; // typing has gone on for the longest gap between writes
    QTimer copyTimer_; // copies a slice of a document's bytes each turn of the event loop
    QTimer settleTimer_; // lets another program finish writing before the file is read
    std::unique_ptr<CopyJob> copy_;
    std::vector<SourceEditor::Document> copyQueue_;
    QThreadPool writer_; // one thread: writes and removals stay in order
    std::unique_ptr<SharedLock> lock_;
    std::unique_ptr<SharedLock> offerLock_;
    std::string instance_;
    int nextRecoveryNumber_ = 0;
};
