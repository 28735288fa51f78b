/*
 * Builds the Browser page (tool bar, address box, browser) and the globe page (sidebar file list
 * above a sidebar browser), binds the workbench's named commands to this tab's handlers, and
 * routes texts, files and drops into the browser. Both browsers share one external object, and
 * only pages passing `isOwnPage` may use it: files under the own page folders, or files recorded
 * in `generatedPages_` by `ShowGeneratedPage`. A generated page is shown in two steps: the file is
 * navigated to, then `browserDocumentComplete` replaces its body with `pendingPage` once loading
 * ends.
 */
#include "browser/BrowserTab.h"

#include "base/Documents.h"
#include "base/DragData.h"
#include "base/PageParts.h"
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopFileListBox.h"
#include "base/vopStrings.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>

namespace {

// Page texts are UTF-8, whatever the file system's encoding of paths.
QString toQString(const std::string& s)
{
    // The explicit size keeps the whole string, embedded zero bytes included, rather than stopping
    // at the first one.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The address box is as wide as the designed tool bar leaves it.
constexpr int kAddressWidth = 446;

// The folders of the application folder whose pages are the program's own,
// written to use the editor object.
constexpr const char* kOwnPageFolders[] = { "sidebars", "typeinfo", "models", "xml" };

// A path as the file system resolves it ("..", links), empty when it is not there.
QString resolved(const QString& path)
{
    // The result is empty when the file does not exist. That lets `isOwnPage` refuse missing paths
    // and compare paths with links and ".." already resolved.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

TBrowserTab::TBrowserTab(Workbench& workbench)
    : w_(workbench)
{
    // Must come first: every connection below uses widgets that `buildPages` creates.
    buildPages();
    using Handler = void (TBrowserTab::*)();
    // Each command name is paired with a member-function pointer. The lambda captures its own copy
    // of the pointer, so each binding calls its own handler.
    const std::pair<const char*, Handler> commands[] = {
        { "BrowseQuick1", &TBrowserTab::BrowseQuick1Click },
        { "BrowseHTML1", &TBrowserTab::BrowseHTML1Click },
        { "btnback", &TBrowserTab::btnbackClick },
        { "btnforward", &TBrowserTab::btnforwardClick },
        { "btnstop", &TBrowserTab::btnstopClick },
        { "ToolButton8", &TBrowserTab::ToolButton8Click },
        { "ToolButton9", &TBrowserTab::ToolButton9Click },
        { "SideBars1", &TBrowserTab::SideBars1Click },
        { "DefaultSidebar1", &TBrowserTab::DefaultSidebar1Click },
        { "BrowserBar1", &TBrowserTab::BrowserBar1Click },
        { "ypeInfo1", &TBrowserTab::ypeInfo1Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });

    connect(edURL, &QLineEdit::returnPressed, this, [this] { w_.runCommand([this] { edURLKeyPress(); }); });
    connect(browser, &WebBrowser::statusTextChanged, this, &TBrowserTab::browserStatusTextChange);
    // One check answers both hovering and dropping, so a drag that is refused while hovering can
    // never be dropped.
    browser->setDropHandler([this](const QMimeData* data, bool drop) {
        if (!browserDragOver(data))
            return false;
        if (drop)
            w_.runCommand([&] { browserDragDrop(data); });
        return true;
    });
    connect(browser, &WebBrowser::documentComplete, this, [this] { browserDocumentComplete(); });
    // Pages open their new windows in the Browser page, the sidebar's as well:
    // a page opened from the narrow sidebar wants the room.
    sidebar->setNewWindowBrowser(browser);
    connect(browser, &WebBrowser::openedAsNewWindow, this, [this] { w_.showPage(browsertab); });
    connect(sidebars, &QListWidget::itemDoubleClicked, this, [this] { w_.runCommand([this] { sidebarsDblClick(); }); });

    // The list shows only `.htm*` files of the user's sidebars folder. The default sidebar is
    // loaded only when its file exists, so a missing file does not produce an error at start-up.
    sidebars->setMask("*.htm*");
    sidebars->setDirectory(w_.userPath("sidebars"));
    if (paths::IsFile(defaultSidebarPath()))
        sidebar->navigate(PathToQString(defaultSidebarPath()));
}

void TBrowserTab::buildPages()
{
    using namespace pageparts;
    ToolBar2 = named<QToolBar>("ToolBar2");
    ToolBar2->setIconSize(QSize(16, 16));
    for (const char* name : { "btnback", "btnstop", "btnforward", "ToolButton8", "ToolButton9" })
        ToolBar2->addAction(w_.action(QString::fromLatin1(name)));
    edURL = named<QLineEdit>("edURL");
    edURL->setFixedWidth(kAddressWidth);
    ToolBar2->addWidget(edURL);
    browser = named<WebBrowser>("browser");
    browsertab = column("browsertab", { ToolBar2, browser });

    sidebars = named<TvopFileListBox>("sidebars");
    sidebar = named<WebBrowser>("sidebar");
    // The sidebar list and the sidebar browser share the height in the proportion 97 to 300.
    globetab = column("globetab", { verticalSplit({ sidebars, sidebar }, { 97, 300 }) });
}

void TBrowserTab::setExternalObject(ExternalObject* object)
{
    for (WebBrowser* view : { browser, sidebar }) {
        view->setExternalObject(object);
        // The rule is checked for each page that asks for the object. A refusal shows a message in
        // status panel 1.
        view->setTrustRule([this](const QUrl& page) { return isOwnPage(page); });
        connect(view, &WebBrowser::externalRefused, this,
            [this] { w_.setStatusText(1, QStringLiteral("This page cannot use the editor object")); });
    }
}

// A page from another source (saved from the web, a template being written)
// could otherwise read and write the user's files through the object.
bool TBrowserTab::isOwnPage(const QUrl& page) const
{
    // Only local files can qualify. Addresses from the web never get the object.
    if (!page.isLocalFile())
        return false;
    const QString path = resolved(page.toLocalFile());
    if (path.isEmpty())
        return false;
    if (generatedPages_.contains(path))
        return true;
    for (const char* folder : kOwnPageFolders) {
        const QString own = resolved(PathToQString(w_.userPath(folder)));
        // The added "/" keeps a neighbouring folder from matching. With own "/app/sidebars",
        // "/app/sidebars2/x.html" does not start with "/app/sidebars/". An own folder that does
        // not exist resolves to empty and is skipped; otherwise the prefix "/" would match every
        // path.
        if (!own.isEmpty() && path.startsWith(own + QLatin1Char('/')))
            return true;
    }
    return false;
}

void TBrowserTab::showEditorPage()
{
    w_.ShowEditor();
}

void TBrowserTab::ShowBrowserPage()
{
    w_.showPage(browsertab);
    browser->setFocus();
}

std::string TBrowserTab::defaultSidebarPath() const
{
    return w_.userPath("sidebars/default.html");
}

void TBrowserTab::ShowPageText(const std::string& text, bool ownPage)
{
    // Relative pictures and links of a page being written resolve beside it.
    const std::string& current = w_.docs().currentFileName();
    // Without a current file name, the application folder serves as the base.
    const std::string base = current.empty() ? w_.appFolder() : paths::ExtractFilePath(current);
    browser->loadText(toQString(text), PathToQString(base), ownPage);
}

void TBrowserTab::Navigate(const std::string& addressOrPath)
{
    browser->navigate(PathToQString(addressOrPath));
}

void TBrowserTab::BrowseQuick1Click()
{
    // When the editor is not showing, the click only brings the editor forward.
    if (!w_.editorPageShown()) {
        showEditorPage();
        return;
    }
    // The selection takes precedence; the whole editor text is used only when nothing is selected.
    std::string text = w_.editor().selectedBytes();
    if (text.empty())
        text = w_.EditorText();
    w_.showPage(browsertab);
    // The user's own text may be a page from anywhere: it is no page of ours.
    ShowPageText(text, false);
}

void TBrowserTab::BrowseHTML1Click()
{
    if (!w_.editorPageShown()) {
        showEditorPage();
        return;
    }
    // Saving first makes the browser load what the editor holds. When the document still has no
    // file name afterwards, nothing is shown.
    w_.docs().Save1Click();
    const std::string& name = w_.docs().currentFileName();
    if (name.empty())
        return;
    const std::string ext = vopStrings::LowerCase(paths::ExtractFileExt(name));
    // The extension is looked up in brackets so that only whole entries match. ".htm" finds
    // "[.htm]", while ".ht" finds no "[.ht]".
    if (ext.empty() || std::string("[.htm][.html][.xml]").find("[" + ext + "]") == std::string::npos)
        return;
    w_.showPage(browsertab);
    Navigate(name);
}

void TBrowserTab::btnbackClick()
{
    browser->goBack();
}
void TBrowserTab::btnforwardClick()
{
    browser->goForward();
}
void TBrowserTab::btnstopClick()
{
    browser->stopLoading();
}

void TBrowserTab::ToolButton8Click()
{
    browser->printPreview();
}

void TBrowserTab::ToolButton9Click()
{
    FileDialogRequest request;
    request.title = "Save As";
    request.filter = "HTML files (*.htm *.html);;All files (*)";
    const auto path = w_.dialogs().saveFileName(request);
    if (!path)
        return;
    try {
        browser->savePageHtml(*path);
    } catch (const std::runtime_error& e) {
        // The same message is rethrown as a QuorvelError.
        throw QuorvelError(e.what());
    }
}

void TBrowserTab::edURLKeyPress()
{
    Navigate(edURL->text().toStdString());
}

void TBrowserTab::browserStatusTextChange(const QString& text)
{
    w_.setStatusText(1, text);
}

void TBrowserTab::browserDocumentComplete()
{
    if (!pendingPageSet)
        return;
    // The flag is cleared before the body is set. Later completions (back, forward, a followed
    // link) then leave their pages alone.
    pendingPageSet = false;
    browser->setBodyHtml(toQString(pendingPage));
}

void TBrowserTab::sidebarsDblClick()
{
    const std::string path = sidebars->FileName();
    if (paths::IsFile(path))
        sidebar->navigate(PathToQString(path));
}

void TBrowserTab::SideBars1Click()
{
    sidebars->Update();
}

void TBrowserTab::DefaultSidebar1Click()
{
    const std::string path = defaultSidebarPath();
    if (!paths::IsFile(path))
        throw QuorvelError("There is no default.html sidebar available");
    sidebar->navigate(PathToQString(path));
    w_.showPage(globetab);
}

void TBrowserTab::BrowserBar1Click()
{
    // A checkable action has already flipped its mark when this runs.
    ToolBar2->setVisible(w_.action(QStringLiteral("BrowserBar1"))->isChecked());
}

void TBrowserTab::ypeInfo1Click()
{
    TDocuments& docs = w_.docs();
    docs.setOpenDialog1Folder(w_.userPath("typeinfo"));
    const auto chosen = docs.ExecuteOpenDialog1();
    if (!chosen)
        return;
    Navigate(*chosen);
    w_.showPage(browsertab);
}

void TBrowserTab::ShowMediaFile(const std::string& path, bool showPage)
{
    if (showPage)
        w_.showPage(browsertab);
    Navigate(path);
}

void TBrowserTab::ShowGeneratedPage(const std::string& file, const std::string& page)
{
    // Only an existing file resolves and is recorded as trusted. It is recorded before navigating,
    // so the page is trusted as soon as it loads.
    if (const QString path = resolved(PathToQString(file)); !path.isEmpty())
        generatedPages_.insert(path);
    w_.showPage(browsertab);
    // The pending body is set before navigating, so that `browserDocumentComplete` finds it when
    // loading ends.
    pendingPageSet = true;
    pendingPage = page;
    Navigate(file);
}

namespace {

// Library files dropped from the file list are for the type-information
// script, which finds the file as the file list's selected file.
bool isLibraryFile(const std::string& path)
{
    // The extension is lower-cased, so ".DLL" matches ".dll".
    const std::string ext = vopStrings::LowerCase(paths::ExtractFileExt(path));
    for (const char* library : { ".exe", ".ocx", ".dll", ".tlb", ".olb" })
        if (ext == library)
            return true;
    return false;
}

} // namespace

bool TBrowserTab::browserDragOver(const QMimeData* data) const
{
    const std::string source = DragData::SourceOf(data);
    // Only drags from the found list or the file list are accepted.
    if (source == "FoundBox")
        return true;
    return source == "filebox";
}

void TBrowserTab::browserDragDrop(const QMimeData* data)
{
    const std::string path = DragData::PathOf(data);
    // The source is checked again here because the drop path is reached with the drag data alone.
    if (path.empty() || !browserDragOver(data))
        return;
    // A library file from the file list runs the type-information script, and only when a script
    // runner is set. Every other accepted path is navigated to.
    if (DragData::SourceOf(data) != "filebox" || !isLibraryFile(path))
        Navigate(path);
    else if (runNamedScript)
        runNamedScript("typeinfo.vbs");
}
