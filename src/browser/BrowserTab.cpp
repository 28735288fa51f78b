#include "browser/BrowserTab.h"

#include "shell/DragData.h"

#include "browser/Thumbnails.h"
#include "filetools/FilePanel.h"
#include "filetools/vopStrings.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/UserDialogs.h"
#include "scripting/ScriptHost.h"
#include "shell/Documents.h"
#include "shell/QuorvelError.h"
#include "shell/QuorvelF.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include <sys/stat.h>

namespace {

bool isExistingFile(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

QString toQString(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

TBrowserTab::TBrowserTab(TQuorvelF& window)
    : window_(window)
{
    TQuorvelF& w = window_;
    using Handler = void (TBrowserTab::*)();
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
        { "ShowImageThumbnails1", &TBrowserTab::ShowImageThumbnails1Click },
    };
    for (const auto& [name, handler] : commands)
        w.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });

    w.edURL->setEnabled(true);
    connect(w.edURL, &QLineEdit::returnPressed, this, [this] { window_.runCommand([this] { edURLKeyPress(); }); });
    connect(w.browser, &WebBrowser::statusTextChanged, this, &TBrowserTab::browserStatusTextChange);
    w.browser->setDropHandler([this](const QMimeData* data, bool drop) {
        if (!browserDragOver(data))
            return false;
        if (drop)
            window_.runCommand([&] { browserDragDrop(data); });
        return true;
    });
    connect(w.browser, &WebBrowser::documentComplete, this, [this] { browserDocumentComplete(); });
    // Pages open their new windows in the Browser page, the sidebar's as well:
    // a page opened from the narrow sidebar wants the room.
    w.sidebar->setNewWindowBrowser(w.browser);
    connect(w.browser, &WebBrowser::openedAsNewWindow, this,
        [this] { window_.Rbook->setCurrentWidget(window_.browsertab); });
    connect(w.sidebars, &QListWidget::itemDoubleClicked, this,
        [this] { window_.runCommand([this] { sidebarsDblClick(); }); });
    connect(w.filebox, &QListWidget::itemClicked, this, [this] { window_.runCommand([this] { fileboxClick(); }); });
    connect(w.filebox, &QListWidget::itemDoubleClicked, this,
        [this] { window_.runCommand([this] { fileboxDblClick(); }); });

    if (isExistingFile(defaultSidebarPath()))
        w.sidebar->navigate(toQString(defaultSidebarPath()));
}

void TBrowserTab::setExternalObject(ExternalObject* object)
{
    window_.browser->setExternalObject(object);
    window_.sidebar->setExternalObject(object);
}

bool TBrowserTab::editorPageActive() const
{
    return window_.Rbook->currentWidget() == window_.editortab;
}

void TBrowserTab::showEditorPage()
{
    window_.Rbook->setCurrentWidget(window_.editortab);
    window_.editor->setFocus();
}

std::string TBrowserTab::defaultSidebarPath() const
{
    return window_.userPath("sidebars/default.html");
}

void TBrowserTab::ShowPageText(const std::string& text)
{
    // Relative pictures and links of a page being written resolve beside it.
    const std::string base = window_.currentFileName.empty() ? window_.appFolder : folderOf(window_.currentFileName);
    window_.browser->loadText(toQString(text), toQString(base));
}

void TBrowserTab::Navigate(const std::string& addressOrPath)
{
    window_.browser->navigate(toQString(addressOrPath));
}

void TBrowserTab::BrowseQuick1Click()
{
    if (!editorPageActive()) {
        showEditorPage();
        return;
    }
    std::string text = window_.editor->selectedBytes();
    if (text.empty())
        text = window_.EditorText();
    window_.Rbook->setCurrentWidget(window_.browsertab);
    ShowPageText(text);
}

void TBrowserTab::BrowseHTML1Click()
{
    if (!editorPageActive()) {
        showEditorPage();
        return;
    }
    window_.docs().Save1Click();
    const std::string& name = window_.currentFileName;
    if (name.empty())
        return;
    const std::string ext = vopStrings::LowerCase(vopStrings::ExtractFileExt(name));
    if (ext.empty() || std::string("[.htm][.html][.xml]").find("[" + ext + "]") == std::string::npos)
        return;
    window_.Rbook->setCurrentWidget(window_.browsertab);
    Navigate(name);
}

void TBrowserTab::btnbackClick()
{
    window_.browser->goBack();
}
void TBrowserTab::btnforwardClick()
{
    window_.browser->goForward();
}
void TBrowserTab::btnstopClick()
{
    window_.browser->stopLoading();
}

void TBrowserTab::ToolButton8Click()
{
    window_.browser->printPreview();
}

void TBrowserTab::ToolButton9Click()
{
    FileDialogRequest request;
    request.title = "Save As";
    request.filter = "HTML files (*.htm *.html);;All files (*)";
    const auto path = window_.dialogs().saveFileName(request);
    if (!path)
        return;
    try {
        window_.browser->savePageHtml(*path);
    } catch (const std::runtime_error& e) {
        throw QuorvelError(e.what());
    }
}

void TBrowserTab::edURLKeyPress()
{
    Navigate(window_.edURL->text().toStdString());
}

void TBrowserTab::browserStatusTextChange(const QString& text)
{
    window_.setStatusText(1, text);
}

void TBrowserTab::browserDocumentComplete()
{
    if (!pendingPageSet)
        return;
    pendingPageSet = false;
    window_.browser->setBodyHtml(toQString(pendingPage));
}

void TBrowserTab::sidebarsDblClick()
{
    const std::string path = window_.sidebars->FileName();
    if (isExistingFile(path))
        window_.sidebar->navigate(toQString(path));
}

void TBrowserTab::SideBars1Click()
{
    window_.sidebars->Update();
}

void TBrowserTab::DefaultSidebar1Click()
{
    const std::string path = defaultSidebarPath();
    if (!isExistingFile(path))
        throw QuorvelError("There is no default.html sidebar available");
    window_.sidebar->navigate(toQString(path));
    window_.book->setCurrentWidget(window_.globetab);
}

void TBrowserTab::ShowImageThumbnails1Click()
{
    TvopFileListBox& list = *window_.filebox;
    if (list.count() == 0)
        return;
    const std::string folder = list.Directory();
    window_.searchFiles.clear();
    for (int row = 0; row < list.count(); ++row)
        if (thumbnails::isPicture(list.itemName(row)))
            window_.searchFiles.push_back(list.itemPath(row));
    if (window_.searchFiles.empty())
        throw QuorvelError("There are no image files to display in the selected directory");
    const std::string page = thumbnails::page(folder, window_.searchFiles);
    window_.Rbook->setCurrentWidget(window_.browsertab);
    pendingPageSet = true;
    pendingPage = page;
    const std::string file = window_.userPath("temp.html");
    vopStrings::WriteFileText(file, page);
    Navigate(file);
}

namespace {

// The file list's selected file when it is a media file, or "".
std::string selectedMediaFile(TQuorvelF& w)
{
    const std::string path = w.filebox->FileName();
    if (!isExistingFile(path) || !w.filePanel || !w.filePanel->isMediaFile(path))
        return {};
    return path;
}

} // namespace

void TBrowserTab::fileboxClick()
{
    const std::string path = selectedMediaFile(window_);
    if (!path.empty())
        Navigate(path);
}

void TBrowserTab::fileboxDblClick()
{
    const std::string path = selectedMediaFile(window_);
    if (path.empty())
        return;
    window_.Rbook->setCurrentWidget(window_.browsertab);
    Navigate(path);
}

namespace {

// Library files dropped from the file list are for the type-information
// script, which finds the file as the file list's selected file.
bool isLibraryFile(const std::string& path)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string ext = vopStrings::LowerCase(path.substr(dot));
    for (const char* library : { ".exe", ".ocx", ".dll", ".tlb", ".olb" })
        if (ext == library)
            return true;
    return false;
}

} // namespace

bool TBrowserTab::browserDragOver(const QMimeData* data) const
{
    const std::string source = DragData::SourceOf(data);
    if (source == "FoundBox")
        return true;
    return source == "filebox";
}

void TBrowserTab::browserDragDrop(const QMimeData* data)
{
    const std::string path = DragData::PathOf(data);
    if (path.empty() || !browserDragOver(data))
        return;
    if (DragData::SourceOf(data) == "filebox" && isLibraryFile(path))
        window_.scripting->RunNamedScript("typeinfo.vbs");
    else
        Navigate(path);
}
