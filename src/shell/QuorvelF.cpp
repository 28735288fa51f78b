/*
 * Builds the main window's subsystems, connects them to each other, and runs start-up and
 * shut-down. The constructor first builds the layout, the document list and the highlighting,
 * option and encoding helpers. FormCreate then creates the subsystems, loads the user lists,
 * connects the subsystems, adds their pages, reads the settings, and sets up recovery and editor
 * comfort. On the first show, FormShow opens the named file or the last one. A close asks recovery
 * before FormClose runs, and finish in the destructor runs FormClose and FormDestroy at most once
 * each, saving the settings, the session and the lists. Every command runs through runCommand,
 * which turns exceptions into error messages, and bindCommand gives each command a single handler.
 */
#include "shell/QuorvelF.h"

#include "base/DocumentSafety.h"
#include "base/Documents.h"
#include "base/PageParts.h"
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/Session.h"
#include "base/vopFileListBox.h"
#include "base/vopStrings.h"
#include "browser/BrowserTab.h"
#include "editing/SearchTools.h"
#include "editing/TextHelpers.h"
#include "editing/TypingAids.h"
#include "filetools/FilePanel.h"
#include "foldersearch/FolderSearch.h"
#include "images/ImageTab.h"
#include "libraries/Libraries.h"
#include "libraries/LibraryLists.h"
#include "platform/dialogs/ColorPickerButton.h"
#include "platform/dialogs/UnattendedUserDialogs.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/EditorComfort.h"
#include "platform/editor/SourceEditor.h"
#include "printing/Printing.h"
#include "scripting/ScriptHost.h"
#include "scripting/zaRada.h"
#include "shell/DocumentTabs.h"
#include "shell/EditorOptions.h"
#include "shell/EncodingStatus.h"
#include "shell/Highlighting.h"
#include "typeinfo/ModelPanel.h"
#include "typeinfo/TypeLibraryViewerU.h"
#include "xml/ZADEdoU.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>

namespace {

// The keys stay where the user types: Escape in a menu of the menu bar
// closes it and gives them back to the control that had them, rather than
// leaving the menu bar waiting for more; the access key of a greyed menu does
// nothing, rather than putting the menu bar in wait for keys.
class MenuKeys : public QObject {
public:
    // Filters the bar and each top-level menu that exists now, so it must be made after
    // buildMenus. Menus added to the bar later are not filtered. Parented to the bar, it is
    // deleted with it.
    explicit MenuKeys(QMenuBar& bar)
        : QObject(&bar)
        , bar_(bar)
    {
        bar.installEventFilter(this);
        for (QAction* a : bar.actions())
            if (QMenu* m = a->menu())
                m->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &bar_) {
            // On the bar, only shortcut events are handled; every other event passes through
            // untouched.
            if (event->type() != QEvent::Shortcut)
                return false;
            const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
            const QList<QAction*> menus = bar_.actions();
            // Returning true consumes the event. For example, if Graphics is greyed, its access
            // key G does nothing, instead of entering the bar's keyboard mode.
            return std::any_of(menus.begin(), menus.end(),
                [&key](const QAction* a) { return !a->isEnabled() && QKeySequence::mnemonic(a->text()) == key; });
        }
        // Escape is not consumed, so the menu closes first. The deferred check below then runs
        // once the focus has settled.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            QTimer::singleShot(0, &bar_, [bar = &bar_] {
                // A second Escape goes to the bar only when the bar still holds the focus and no
                // other pop-up is open; it makes the bar leave its keyboard mode and hand the
                // focus back.
                if (!bar->hasFocus() || QApplication::activePopupWidget())
                    return;
                QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(bar, &leave);
            });
        return QObject::eventFilter(watched, event);
    }

private:
    QMenuBar& bar_;
};

} // namespace

TQuorvelF::TQuorvelF(StartOptions options, UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent)
    , options_(std::move(options))
    , dialogs_(&dialogs)
    , ini_(options_.settingsFile)
{
    setObjectName(QStringLiteral("QuorvelF"));
    setWindowTitle(QStringLiteral("Quorvel 6"));
    // Closing does not delete the window; shutdown finishes in the destructor through finish.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Comes first: TDocuments, the helpers and bindCommand need the editor and the registered
    // commands.
    buildLayout();
    docs_ = new TDocuments(*this);
    connect(docs_, &TDocuments::currentFileChanged, this, &TQuorvelF::UpdateCaption);
    // A document opened or chosen while another page is in front would stay hidden.
    connect(docs_, &TDocuments::documentShown, this, [this] {
        if (!editorPageShown())
            ShowEditor();
    });
    highlighting_ = new THighlighting(*this);
    editorOptions_ = new TEditorOptions(*this);
    encodingStatus_ = new TEncodingStatus(*this);
    // bindCommand throws QuorvelAssertion if the command does not exist or already has a handler.
    bindCommand(QStringLiteral("About1"), [this] { About1Click(); });
    bindCommand(QStringLiteral("EditBar1"), [this] { EditBar1Click(); });
    bindCommand(QStringLiteral("Exit1"), [this] { close(); });
    new MenuKeys(*menuBar());
    FormCreate();
}

TQuorvelF::~TQuorvelF()
{
    // If closeEvent has already run FormClose, finish skips it; FormDestroy still runs, once.
    finish();
}

void TQuorvelF::FormCreate()
{
    // The lists are written there at exit. A folder that cannot be made is
    // reported then, by the lists that cannot be written.
    std::error_code ec;
    // The error_code overload does not throw. An existing folder is not an error, and a failure is
    // left for the save at exit to report.
    std::filesystem::create_directory(userPath("user"), ec);

    // The order holds: the subsystems must exist before the libraries start, the user lists fill
    // the file panel and highlighting, and the wiring and pages use all of them.
    createSubsystems();
    libraries->FormCreate();
    filePanel->mediaExtensions = userLists_.load("user/mediafiles.txt");
    highlighting_->highlighterMap = userLists_.load("user/extensions.txt");
    wireSubsystems();
    addPages();

    // The caption without a file name; UpdateCaption builds on it.
    baseCaption_ = windowTitle().toStdString();
    // Settings that cannot be read are reported; the designed values stand.
    runCommand([this] {
        ini_.ReadString("Settings", "lastfile", lastFile_);
        // The editor's current size is passed to ReadInteger; setEditorFontSize then applies
        // whatever fontSize holds afterwards.
        int fontSize = editorFontSize();
        ini_.ReadInteger("Settings", "fontsize", fontSize);
        setEditorFontSize(fontSize);
        readCodePage();
    });

    // createSafety must come first: the session's callbacks set up in createComfort call safety_.
    createSafety();
    createComfort();
    // Every command is bound by now; those without a document to act on grey.
    editorOptions_->enableDocumentCommands();

    // The saved placement of both windows, read after all widgets exist.
    try {
        ini_.LoadForm(*this);
        ini_.LoadForm(*ZADEdoF);
    } catch (const std::exception&) {
        // Already reported with the other settings above.
    }
}

// Empty or whitespace-only names leave the editor's code page as it is. An unknown name, or one
// that is not a legacy page, throws; the runCommand in FormCreate reports it.
void TQuorvelF::readCodePage()
{
    std::string name;
    ini_.ReadString("Settings", "codepage", name);
    name = QString::fromStdString(name).trimmed().toStdString();
    if (name.empty())
        return;
    const auto page = codepage::ByName(name);
    if (!page || !codepage::IsLegacy(*page))
        throw QuorvelError("The settings file names an unknown code page: " + name);
    editor_->setLegacyCodePage(*page);
}

void TQuorvelF::createSafety()
{
    // Only "0" turns recovery off: a setting mistyped keeps the user's work safe.
    std::string enabled;
    // A failed read leaves enabled empty, which does not turn recovery off.
    try {
        ini_.ReadString("Recovery", "Enabled", enabled);
    } catch (const std::exception&) {
        // Reported with the other settings.
    }
    SafetyOptions safety;
    safety.recoveryFolder = userPath("recovery/");
    // Recovery needs both the start option and the setting. " 0 " trims to "0" and turns it off,
    // while "off", "no" or an empty value keep it on.
    safety.recovery = options_.recovery && QString::fromStdString(enabled).trimmed() != QStringLiteral("0");
    safety.askOnExit = options_.askOnExit;
    safety_ = new TDocumentSafety(*this, safety);
    // Recovery can reapply the highlighter of a document it brings back.
    safety_->applyHighlighter = [this](const std::string& fileName) { highlighting_->ApplyHighlighterFor(fileName); };
    // The same signal also reaches typingAids (see wireSubsystems); here recovery records the
    // chosen highlighter for the current file.
    connect(highlighting_, &THighlighting::extensionChosen, safety_,
        [this](const QString& fileName) { safety_->highlighterChosen(QStringToPath(fileName)); });
    // A change in the modified state adds or removes the caption's "*" and refreshes the status
    // panels.
    connect(safety_, &TDocumentSafety::modifiedChanged, this, [this] {
        UpdateCaption();
        editorOptions_->editorStatusChange(editor_->caretLine(), editor_->caretColumn());
    });
    // TEditorOptions asks recovery whether the current document is modified.
    editorOptions_->currentModified = [this] { return safety_->currentModified(); };
}

void TQuorvelF::createComfort()
{
    // The comfort choices come from the settings file and decide folding, the tab bar and session
    // keeping.
    comfortChoice_ = ReadComfort(ini_);
    comfort = new EditorComfort(*editor_);
    comfort->apply(comfortChoice_.editor);
    bindCommand(QStringLiteral("FoldAll1"), [this] { comfort->foldAll(); });
    bindCommand(QStringLiteral("UnfoldAll1"), [this] { comfort->unfoldAll(); });
    // Only when the settings ask for tabs: the tab bar goes above the editor, at index 0 of
    // editortab's column.
    if (comfortChoice_.tabs) {
        documentTabs = new TDocumentTabs(
            *docs_, [this](const std::function<void()>& h) { runCommand(h); }, *this);
        static_cast<QBoxLayout*>(editortab->layout())->insertWidget(0, documentTabs);
    }
    session_ = std::make_unique<TSessionFile>(*docs_, *editor_, userPath("user/session.txt"));
    session_->highlighterFor = [this](const std::string& path) { return safety_->highlighterFor(path); };
    // Applies the highlighter and also records it with recovery, so both agree on the restored
    // document.
    session_->applyHighlighter = [this](const std::string& fileName) {
        highlighting_->ApplyHighlighterFor(fileName);
        safety_->highlighterChosen(fileName);
    };
}

bool TQuorvelF::keepsSession() const
{
    // The session is kept only when both the start options and the comfort settings allow it.
    return options_.session && comfortChoice_.session;
}

// Each subsystem receives the window. TypeLibraryViewerF and ZADEdoF are raw pointers; the rest
// are owned through unique_ptr.
void TQuorvelF::createSubsystems()
{
    filePanel = std::make_unique<TFilePanel>(*this);
    folderSearch = std::make_unique<TFolderSearch>(*this);
    searchTools = std::make_unique<TSearchTools>(*this);
    scripting = std::make_unique<TScriptHost>(*this);
    libraries = std::make_unique<TLibraries>(*this);
    modelPanel = std::make_unique<TModelPanel>(*this);
    browserTab = std::make_unique<TBrowserTab>(*this);
    imageTab = std::make_unique<TImageTab>(*this);
    TypeLibraryViewerF = new TTypeLibraryViewerF(*this);
    ZADEdoF = new TZADEdoF(*this);
    textHelpers = std::make_unique<TTextHelpers>(*this);
    typingAids = std::make_unique<TTypingAids>(*this);
    printing = std::make_unique<TPrinting>(*this);
}

// The calls from one subsystem to another, made once here.
void TQuorvelF::wireSubsystems()
{
    // The lambdas below capture these references, so they rely on the subsystems living as long as
    // the window.
    TFilePanel& files = *filePanel;
    TBrowserTab& browser = *browserTab;
    TScriptHost& scripts = *scripting;
    TFolderSearch& search = *folderSearch;

    connect(&files, &TFilePanel::mediaFileChosen, &browser,
        [&browser](const QString& path, bool showPage) { browser.ShowMediaFile(QStringToPath(path), showPage); });
    files.showGeneratedPage
        = [&browser](const std::string& file, const std::string& page) { browser.ShowGeneratedPage(file, page); };
    files.searchExtensions = [&search] { return search.searchExtensions; };
    // The folder search's result list is shown inside the file panel.
    files.placeFoundList(search.FoundBox);
    search.currentFolder = [&files] { return files.CurrentDirectory(); };
    search.isMediaFile = [&files](const std::string& path) { return files.isMediaFile(path); };
    search.showMediaFile = [&browser](const std::string& path) { browser.ShowMediaFile(path, false); };
    search.findInOpenedFile = [this] { searchTools->FindInOpenedFile(); };

    browser.runNamedScript = [&scripts](const std::string& name) { scripts.RunNamedScript(name); };
    // Scripts running in browser pages reach the script host's editor object; FormClose removes it
    // again.
    browser.setExternalObject(scripts.editorObject.get());

    ScriptLinks& links = scripts.links;
    links.navigate = [&browser](const std::string& address) { browser.Navigate(address); };
    links.setBrowserText = [&browser](const std::string& text) { browser.ShowPageText(text, true); };
    links.showBrowser = [&browser] { browser.ShowBrowserPage(); };
    links.selectedFolder = [&files] { return files.CurrentDirectory(); };
    links.selectedFile = [&files] { return files.SelectedFile(); };
    links.loadModel = [this](const std::string& text) { modelPanel->LoadModelText(text); };
    links.highlighter = [this](const std::string& extension) { highlighting_->ScriptHighlighter(extension); };

    UserMenuLinks& user = libraries->userMenus.links;
    user.runScriptText
        = [&scripts](const std::string& text, bool returnFocus) { scripts.RunScriptText(text, returnFocus); };
    user.showFolder = [&files](const std::string& folder) { files.DirectoryListBox1->setDirectory(folder); };
    user.showHelp = [&browser](const std::string& page) {
        browser.Navigate(page);
        browser.ShowBrowserPage();
    };

    TZADEdoF& xml = *ZADEdoF;
    xml.selectedFile = [&files] { return files.SelectedFile(); };
    xml.showInBrowser = [&browser](const std::string& path) {
        browser.ShowBrowserPage();
        browser.Navigate(path);
    };
    xml.browseAddress = [&browser](const std::string& address) {
        browser.ShowBrowserPage();
        // The address is shown in the browser's URL field before navigation starts.
        browser.edURL->setText(QString::fromUtf8(address.data(), qsizetype(address.size())));
        browser.Navigate(address);
    };

    connect(highlighting_, &THighlighting::extensionChosen, typingAids.get(),
        [this](const QString& name) { typingAids->LoadLists(QStringToPath(name)); });

    // Scripts get direct access to the image page.
    links.picture = imageTab.get();

    TImageTab& images = *imageTab;
    images.showInBrowser = [&browser](const std::string& path) {
        browser.Navigate(path);
        browser.ShowBrowserPage();
    };
    images.showSavedFile = [&files](const std::string& path) {
        files.DirectoryListBox1->setDirectory(paths::ExtractFileDir(path));
        files.filebox->Update();
    };
}

// The panels and pages in their designed order, each told apart by its icon
// and hint on the narrow left tabs.
void TQuorvelF::addPages()
{
    // Right book: the editor first, then the browser, then the images.
    Rbook->addTab(editortab, QStringLiteral("Editor"));
    Rbook->addTab(browserTab->browsertab, QStringLiteral("Browser"));
    Rbook->addTab(imageTab->TabSheet3, QStringLiteral("Images"));

    struct Tab {
        QWidget* page;
        const char* icon;
        const char* hint;
    };
    // A null hint gives the tab no tool tip, only its icon.
    const Tab tabs[] = {
        { filePanel->filestab, "folder", "Files" },
        { libraries->code.codetab, "accessories-text-editor", "Code Fragments" },
        { scripting->TabSheet2, "text-x-script", "VBScripts" },
        { modelPanel->modeltab, "x-office-address-book", nullptr },
        { libraries->colours.TabSheet1, "applications-graphics", nullptr },
        { browserTab->globetab, "internet-web-browser", nullptr },
    };
    for (const Tab& t : tabs) {
        // Empty text: the icon alone labels the 30 px tab set in buildLayout.
        const int i = book->addTab(t.page, QIcon::fromTheme(QString::fromLatin1(t.icon)), QString());
        if (t.hint)
            book->setTabToolTip(i, QString::fromLatin1(t.hint));
    }

    // Placed before colourSlot_, the separator buildToolBar left for the colour picker.
    ToolBar1->insertWidget(colourSlot_, libraries->colours.colpick);
    ToolBar1->addWidget(libraries->userMenus.ToolButton5);
    ToolBar1->addWidget(libraries->userMenus.btnfolders);
}

void TQuorvelF::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only on the first show, so a window hidden and shown again does not reopen files.
    if (!shown_) {
        shown_ = true;
        runCommand([this] { FormShow(); });
    }
}

void TQuorvelF::FormShow()
{
    // The first command-line argument wins over the remembered file. With two arguments, only the
    // first is opened.
    const std::string path
        = options_.arguments.empty() ? lastFile_ : vopStrings::LongPathOf(options_.arguments.front());
    lastFile_.clear();
    // A path that is empty or not a file opens nothing.
    if (paths::IsFile(path))
        docs_->OpenDocument(path);
    // A document named on the command line is all the user asked for.
    if (keepsSession() && options_.arguments.empty())
        session_->Restore();
    book->setCurrentWidget(filePanel->filestab);
    ShowEditor();
    // Asked over the window drawn, not over an empty frame.
    QTimer::singleShot(0, safety_, &TDocumentSafety::OfferRecovery);
}

void TQuorvelF::closeEvent(QCloseEvent* event)
{
    // closed_ keeps FormClose from running twice; once it has run, later close events are simply
    // accepted.
    if (!closed_) {
        // A refusal leaves closed_ false, so the next close asks again.
        if (!safety_->mayClose()) {
            event->ignore();
            return;
        }
        closed_ = true;
        FormClose();
    }
    event->accept();
}

void TQuorvelF::startWithoutShowing()
{
    // Does nothing if the window has already been shown; either path runs FormShow only once.
    if (shown_)
        return;
    shown_ = true;
    // A run without a document of its own starts empty; like one whose
    // document cannot be opened, it leaves the last file for the next
    // ordinary start.
    unopenedLastFile_ = lastFile_;
    if (options_.arguments.empty())
        lastFile_.clear();
    runCommand([this] { FormShow(); });
}

void TQuorvelF::FormClose()
{
    // Pages lose the program's object before the object goes.
    browserTab->setExternalObject(nullptr);
    scripting->release();
}

void TQuorvelF::finish()
{
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    if (!destroyed_) {
        destroyed_ = true;
        FormDestroy();
    }
}

void TQuorvelF::closeUnattended()
{
    // Messages go to stderr from now on, so no dialog waits for a user. The earlier dialogs object
    // is not owned here.
    unattendedDialogs_ = std::make_unique<UnattendedUserDialogs>(stderr);
    dialogs_ = unattendedDialogs_.get();
    safety_->closeUnattended();
    close();
}

void TQuorvelF::FormDestroy()
{
    // The settings first: they are what a session that ends in a hurry would
    // miss most. Each file is written on its own: one that cannot be written is
    // reported and the others are still saved.
    writeSettings();
    if (keepsSession())
        runCommand([this] { session_->Save(); });
    libraries->FormDestroy();
    // Saved even if user/extensions.txt is unchanged, since ScriptHighlighter or the Highlighter
    // command may have changed the map.
    userLists_.save("user/extensions.txt", highlighting_->highlighterMap);
    safety_->finish();
    docs_->ReleaseAll();
}

// The settings are one file: one report when it cannot be written.
void TQuorvelF::writeSettings()
{
    runCommand([this] {
        const std::string& current = docs_->currentFileName();
        // With no current document this writes unopenedLastFile_, which is empty unless
        // startWithoutShowing saved the last file.
        ini_.WriteString("Settings", "lastfile", current.empty() ? unopenedLastFile_ : current);
        ini_.WriteInteger("Settings", "fontsize", editorFontSize());
        ini_.SaveForm(*this);
        ini_.SaveForm(*ZADEdoF);
    });
}

void TQuorvelF::UpdateCaption()
{
    // For example "index.html - Quorvel 6", and "*index.html - Quorvel 6" once the document is
    // modified.
    QString caption = QString::fromStdString(baseCaption_);
    const std::string& current = docs_->currentFileName();
    if (!current.empty())
        caption = PathToQString(paths::ExtractFileName(current)) + QStringLiteral(" - ") + caption;
    // safety_ is null until createSafety runs, and docs_ can signal a file change before that.
    if (safety_ && safety_->currentModified())
        caption = QStringLiteral("*") + caption;
    // The task bar of a Linux desktop shows the window's title, which is
    // therefore also the application's title.
    setWindowTitle(caption);
}

void TQuorvelF::About1Click()
{
    dialogs_->showMessage("Quorvel 6\n\nAn editor for web pages and small scripts.\n\n"
                          "Made by the Quorvel team with Qt, QScintilla and PCRE2.");
}

void TQuorvelF::EditBar1Click()
{
    // A checkable action has already flipped its mark when this runs.
    ToolBar1->setVisible(action(QStringLiteral("EditBar1"))->isChecked());
}

void TQuorvelF::ShowEditor()
{
    Rbook->setCurrentWidget(editortab);
    editor_->setFocus();
}

bool TQuorvelF::editorPageShown() const
{
    return Rbook->currentWidget() == editortab;
}

std::string TQuorvelF::EditorText() const
{
    // The editor's text as bytes, as the scripting side expects.
    return editor_->textBytes();
}

void TQuorvelF::PutText(const std::string& text)
{
    // Puts the text in place of the selection, then brings the editor page to the front with the
    // focus.
    editor_->replaceSelectionBytes(text);
    ShowEditor();
}

void TQuorvelF::OpenDocument(const std::string& path)
{
    docs_->OpenDocument(path);
}

int TQuorvelF::editorFontSize() const
{
    return editor_->fontPoints();
}

void TQuorvelF::setEditorFontSize(int points)
{
    editor_->setFontPoints(points);
}

void TQuorvelF::setStatusText(int panel, const QString& text)
{
    // Indices outside 0..1 are ignored.
    if (panel >= 0 && panel < 2)
        statusPanels_[panel]->setText(text);
}

QString TQuorvelF::statusText(int panel) const
{
    // Outside 0..1 this returns an empty string.
    return panel >= 0 && panel < 2 ? statusPanels_[panel]->text() : QString();
}

void TQuorvelF::repaintStatus()
{
    statusBar()->repaint();
}

void TQuorvelF::addStatusWidget(QWidget* widget)
{
    statusBar()->addPermanentWidget(widget);
}

void TQuorvelF::showPage(QWidget* page)
{
    // The left book is searched first; a page in neither book leaves both as they are.
    if (book->indexOf(page) >= 0)
        book->setCurrentWidget(page);
    else if (Rbook->indexOf(page) >= 0)
        Rbook->setCurrentWidget(page);
}

bool TQuorvelF::isPageShown(const QWidget* page) const
{
    return book->currentWidget() == page || Rbook->currentWidget() == page;
}

QAction* TQuorvelF::action(const QString& name) const
{
    auto it = actions_.find(name);
    // Null when no command has that name; bindCommand turns that into an assertion.
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TQuorvelF::menu(const QString& name) const
{
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

void TQuorvelF::runCommand(const std::function<void()>& handler)
{
    // Only std::exception is caught and shown as an error; a handler's failure does not end the
    // program.
    try {
        handler();
    } catch (const std::exception& e) {
        dialogs_->showError(e.what());
    }
}

void TQuorvelF::bindCommand(const QString& name, std::function<void()> handler)
{
    QAction* a = action(name);
    if (!a)
        throw QuorvelAssertion("No command " + name.toStdString());
    // One owner a command: a second handler would run both on one click.
    if (a->property("bound").toBool())
        throw QuorvelAssertion("Command " + name.toStdString() + " is bound twice");
    // The "bound" property is the mark checked above for a second binding.
    a->setProperty("bound", true);
    a->setEnabled(true);
    // The handler moves into the connection, and each trigger runs it through runCommand.
    connect(a, &QAction::triggered, this, [this, h = std::move(handler)] { runCommand(h); });
}

void TQuorvelF::attachPopup(QWidget* owner, const QString& menuName)
{
    QMenu* m = menu(menuName);
    if (!m)
        throw QuorvelAssertion("No menu " + menuName.toStdString());
    // The menu opens at the click position, mapped from the owner's coordinates to the screen.
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, m,
        [m, owner](const QPoint& p) { m->popup(owner->mapToGlobal(p)); });
}
