#include "shell/QuorvelF.h"

#include "browser/BrowserTab.h"
#include "filetools/FilePanel.h"
#include "filetools/vopStrings.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "scripting/ScriptHost.h"
#include "scripting/zaRada.h"
#include "shell/Documents.h"
#include "shell/EditorOptions.h"
#include "shell/Highlighting.h"
#include "shell/QuorvelError.h"
#include "typeinfo/ModelPanel.h"
#include "typeinfo/TypeLibraryViewerU.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>

namespace {

QString fromPath(const std::string& p)
{
    return QString::fromLocal8Bit(p.data(), qsizetype(p.size()));
}

} // namespace

TQuorvelF::TQuorvelF(StartOptions options, UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent)
    , options_(std::move(options))
    , dialogs_(dialogs)
    , ini_(options_.settingsFile)
{
    setObjectName(QStringLiteral("QuorvelF"));
    setWindowTitle(QStringLiteral("Quorvel 6"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildLayout();
    docs_ = new TDocuments(*this);
    highlighting_ = new THighlighting(*this);
    editorOptions_ = new TEditorOptions(*this);
    FormCreate();
}

TQuorvelF::~TQuorvelF()
{
    finish();
}

std::vector<std::string> TQuorvelF::loadUserList(const std::string& relative)
{
    // A missing list is no error: it stays empty. One that exists but cannot be
    // read is reported, and start-up goes on.
    std::vector<std::string> lines;
    runCommand([&] { lines = vopStrings::LoadLines(userPath(relative)); });
    return lines;
}

void TQuorvelF::FormCreate()
{
    appFolder = options_.appFolder;
    searchFiles.clear();
    iconExtensions.clear();
    searchExtensions = "htm,html,asp,inc";

    favouriteFolders = loadUserList("user/userdirs.txt");
    for (const auto& line : loadUserList("user/copybox.txt"))
        copybox->addItem(QString::fromUtf8(line.data(), qsizetype(line.size())));
    favouriteFiles = loadUserList("user/helpfiles.txt");
    proposalWords.clear();
    objectAliases.clear();
    mediaExtensions = loadUserList("user/mediafiles.txt");
    highlighterMap = loadUserList("user/extensions.txt");

    filePanel = std::make_unique<TFilePanel>(*this);
    scriptbox->setMask("*.vbs");
    scriptbox->setDirectory(userPath("scripts"));
    scripting = std::make_unique<TScriptHost>(*this);

    currentFileName.clear();
    baseCaption = windowTitle().toStdString();
    // Settings that cannot be read are reported; the designed values stand.
    runCommand([this] {
        ini_.ReadString("Settings", "lastfile", currentFileName);
        int fontSize = editorFontSize();
        ini_.ReadInteger("Settings", "fontsize", fontSize);
        setEditorFontSize(fontSize);
    });

    modellist->setMask("*.txt");
    modellist->setDirectory(userPath("models"));
    modelPanel = std::make_unique<TModelPanel>(*this);
    sidebars->setMask("*.htm*");
    sidebars->setDirectory(userPath("sidebars"));
    browserTab = std::make_unique<TBrowserTab>(*this);
    browserTab->setExternalObject(scripting->editorObject.get());

    for (const auto& line : loadUserList("user/usercolors.txt"))
        colorbox->addItem(QString::fromUtf8(line.data(), qsizetype(line.size())));

    seamlessDepth = 10;
    buttonizeDepth = 10;
    buttonizeWeight = 120;
    mosaicSize = 3;
    gaussianDepth = 0;
    twistDepth = 40;
    fishEyeDepth = 40;
    posterizeDepth = 100;
    solarizeDepth = 50;

    try {
        ini_.LoadForm(*this);
    } catch (const std::exception&) {
        // Already reported with the other settings above.
    }

    // Side windows, hidden until asked for.
    TypeLibraryViewerF = new TTypeLibraryViewerF(*this);
    bindCommand(QStringLiteral("ImportTypeLibrary1"), [this] {
        TypeLibraryViewerF->show();
        TypeLibraryViewerF->raise();
        TypeLibraryViewerF->activateWindow();
    });
}

void TQuorvelF::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        runCommand([this] { FormShow(); });
    }
}

void TQuorvelF::FormShow()
{
    if (!options_.arguments.empty())
        currentFileName = vopStrings::LongPathOf(options_.arguments.front());
    if (!currentFileName.empty() && QFileInfo(fromPath(currentFileName)).isFile()) {
        const std::string path = currentFileName;
        currentFileName.clear();
        docs_->OpenDocument(path);
    } else {
        currentFileName.clear();
    }
    book->setCurrentWidget(filestab);
    ShowEditor();
}

void TQuorvelF::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    event->accept();
}

void TQuorvelF::startWithoutShowing()
{
    if (shown_)
        return;
    shown_ = true;
    // A run without a document of its own starts empty and leaves the last
    // file for the next ordinary start.
    if (options_.arguments.empty()) {
        unopenedLastFile_ = currentFileName;
        currentFileName.clear();
    }
    runCommand([this] { FormShow(); });
}

void TQuorvelF::FormClose()
{
    // Closing never asks about unsaved documents.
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

void TQuorvelF::FormDestroy()
{
    // Each file is written on its own: one that cannot be written is reported
    // and the others, the settings among them, are still saved.
    runCommand([this] { vopStrings::SaveLines(userPath("user/userdirs.txt"), favouriteFolders); });
    runCommand([this] { vopStrings::SaveLines(userPath("user/helpfiles.txt"), favouriteFiles); });
    runCommand([this] {
        std::vector<std::string> lines;
        for (int i = 0; i < copybox->count(); ++i)
            lines.push_back(copybox->item(i)->text().toStdString());
        vopStrings::SaveLines(userPath("user/copybox.txt"), lines);
    });
    runCommand([this] { vopStrings::SaveLines(userPath("user/extensions.txt"), highlighterMap); });
    mediaExtensions.clear();
    proposalWords.clear();
    objectAliases.clear();
    searchFiles.clear();
    docs_->ReleaseAll();
    iconExtensions.clear();
    // The settings are one file: one report when it cannot be written.
    runCommand([this] {
        ini_.WriteString("Settings", "lastfile", currentFileName.empty() ? unopenedLastFile_ : currentFileName);
        ini_.WriteInteger("Settings", "fontsize", editorFontSize());
        ini_.SaveForm(*this);
    });
}

void TQuorvelF::UpdateCaption()
{
    QString caption = QString::fromStdString(baseCaption);
    if (!currentFileName.empty())
        caption = QFileInfo(fromPath(currentFileName)).fileName() + QStringLiteral(" - ") + caption;
    // The task bar of a Linux desktop shows the window's title, which is
    // therefore also the application's title.
    setWindowTitle(caption);
}

void TQuorvelF::ShowEditor()
{
    Rbook->setCurrentWidget(editortab);
    editor->setFocus();
}

std::string TQuorvelF::EditorText() const
{
    return editor->textBytes();
}

void TQuorvelF::PutText(const std::string& text)
{
    editor->replaceSelectionBytes(text);
    ShowEditor();
}

void TQuorvelF::OpenDocument(const std::string& path)
{
    docs_->OpenDocument(path);
}

int TQuorvelF::editorFontSize() const
{
    return editor->fontPoints();
}

void TQuorvelF::setEditorFontSize(int points)
{
    editor->setFontPoints(points);
}

void TQuorvelF::setStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 2)
        statusPanels_[panel]->setText(text);
}

QString TQuorvelF::statusText(int panel) const
{
    return panel >= 0 && panel < 2 ? statusPanels_[panel]->text() : QString();
}

QAction* TQuorvelF::action(const QString& name) const
{
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TQuorvelF::menu(const QString& name) const
{
    auto it = menus_.find(name);
    if (it != menus_.end())
        return it->second;
    auto p = popups.find(name);
    return p == popups.end() ? nullptr : p->second;
}

void TQuorvelF::runCommand(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        dialogs_.showError(e.what());
    }
}

void TQuorvelF::bindCommand(const QString& name, std::function<void()> handler)
{
    QAction* a = action(name);
    if (!a)
        throw QuorvelAssertion("No command " + name.toStdString());
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, [this, h = std::move(handler)] { runCommand(h); });
}
