#pragma once
// The Browser page and the sidebars on the globe page: commands and events
// of the window's two web browsers.
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <string>

class ExternalObject;
class QLineEdit;
class QMimeData;
class QToolBar;
class QWidget;
class TvopFileListBox;
class WebBrowser;
class Workbench;

class TBrowserTab : public QObject {
    Q_OBJECT
public:
    // Builds both pages, binds the commands and, when the default sidebar
    // exists, shows it.
    explicit TBrowserTab(Workbench& workbench);

    // The Browser page and its controls.
    QWidget* browsertab = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QLineEdit* edURL = nullptr;
    WebBrowser* browser = nullptr;
    // The globe page: the list of sidebars and the sidebar browser.
    QWidget* globetab = nullptr;
    TvopFileListBox* sidebars = nullptr;
    WebBrowser* sidebar = nullptr;

    // Runs a script of the scripts folder: a type library dropped from the
    // file list is for the type-information script.
    std::function<void(const std::string& name)> runNamedScript;

    // The page both browsers give their pages as window.external; nullptr
    // until the program supplies one.
    void setExternalObject(ExternalObject* object);

    // Loads `text` (bytes of the editor, UTF-8) as the Browser page's document.
    // ownPage: the text is the program's (a script's page), not the user's.
    void ShowPageText(const std::string& text, bool ownPage);
    void Navigate(const std::string& addressOrPath);
    // Brings the Browser page forward and focuses the browser.
    void ShowBrowserPage();
    // A media file chosen in the file list; with showPage the page comes forward.
    void ShowMediaFile(const std::string& path, bool showPage);
    // A page the program wrote: `file` is shown and, once loaded, its body is
    // set from `page`, which a page kept in a file could not otherwise carry.
    void ShowGeneratedPage(const std::string& file, const std::string& page);

    // Text applied to the body once the next document is complete.
    std::string pendingPage;
    bool pendingPageSet = false;

    void BrowseQuick1Click();
    void BrowseHTML1Click();
    void btnbackClick();
    void btnforwardClick();
    void btnstopClick();
    void ToolButton8Click();
    void ToolButton9Click();
    void edURLKeyPress();
    void browserStatusTextChange(const QString& text);
    void browserDocumentComplete();
    void sidebarsDblClick();
    void SideBars1Click();
    void DefaultSidebar1Click();
    void BrowserBar1Click();
    void ypeInfo1Click();
    bool browserDragOver(const QMimeData* data) const;
    void browserDragDrop(const QMimeData* data);

private:
    void buildPages();
    void showEditorPage();
    std::string defaultSidebarPath() const;
    bool isOwnPage(const QUrl& page) const;

    Workbench& w_;
    QSet<QString> generatedPages_; // pages the program wrote and showed, resolved
};
