#pragma once
// The Browser tab, the sidebars on the globe tab and the thumbnails page:
// commands and events of the main window's two web browsers.
#include <QObject>

#include <string>

class ExternalObject;
class QMimeData;
class TQuorvelF;

class TBrowserTab : public QObject {
    Q_OBJECT
public:
    // Binds the commands and, when the default sidebar exists, shows it.
    explicit TBrowserTab(TQuorvelF& window);

    // The page both browsers give their pages as window.external; nullptr
    // until the program supplies one.
    void setExternalObject(ExternalObject* object);

    // Loads `text` (bytes of the editor, UTF-8) as the Browser page's document.
    void ShowPageText(const std::string& text);
    void Navigate(const std::string& addressOrPath);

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
    void ShowImageThumbnails1Click();
    // A click on a media file in the file list shows it here, the page shown
    // on the right staying; a double-click shows the Browser page as well.
    void fileboxClick();
    void fileboxDblClick();
    bool browserDragOver(const QMimeData* data) const;
    void browserDragDrop(const QMimeData* data);

private:
    bool editorPageActive() const;
    void showEditorPage();
    std::string defaultSidebarPath() const;

    TQuorvelF& window_;
};
