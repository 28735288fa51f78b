#pragma once
#include <functional>
// The embedded web browser: a QWebEngineView with the few operations the
// program needs, and a bridge that lets page scripts call the program
// synchronously through window.external.
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <memory>
#include <string>

class ExternalObject;
class QPrinter;
class QTemporaryFile;

class QMimeData;

class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    // The object page scripts see as window.external; nullptr takes it away.
    // Only the program's own pages may use it: text loadText shows as the
    // program's own, the program's scheme, and the local pages the trust rule
    // names; never a
    // network page or a frame from the network. Any other page's call fails
    // and the browser says so once per page (externalRefused).
    void setExternalObject(ExternalObject* object);
    ExternalObject* externalObject() const { return external_; }
    using TrustRule = std::function<bool(const QUrl& page)>;
    void setTrustRule(TrustRule rule) { trustRule_ = std::move(rule); }
    bool isTrustedPage(const QUrl& page) const;

    // An existing file path is shown as that file; anything else is taken as
    // an address as typed (a missing scheme becomes http).
    void navigate(const QString& addressOrPath);

    // Drags from the program's own lists: the handler says whether it takes
    // the drag; with drop == true it takes it. Other drags are the page's.
    using DropHandler = std::function<bool(const QMimeData* data, bool drop)>;
    void setDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }
    // History and loading commands; with nothing to do they do nothing.
    void goBack();
    void goForward();
    void stopLoading();
    // Shows `text` as a document. Relative links and pictures resolve against
    // `baseFolder` (a folder path ending in "/"); empty means the temp folder.
    // Only a text the program wrote itself (ownPage) may use the external object.
    void loadText(const QString& text, const QString& baseFolder = {}, bool ownPage = false);
    // Replaces the inner HTML of the current document's body.
    void setBodyHtml(const QString& html);
    // Qt's print preview of the page, printed in portrait with 0.75 inch margins.
    void printPreview();
    // Writes the page's current HTML to `path`; throws std::runtime_error when
    // the page cannot be read or the file cannot be written (the file is then
    // left as it was).
    void savePageHtml(const std::string& path);

    // Waits, processing events, until the current load finishes; false on
    // timeout. For callers that must have the document before going on.
    bool waitForDocument(int timeoutMs = 30000);
    bool isLoading() const { return loading_; }

    // The scheme whose pages are the program's own; it must be registered
    // before the application object exists (registerSchemes()).
    static const char* programScheme() { return "quorvel"; }
    static void registerSchemes();
    // Process-wide settings Qt WebEngine needs before QApplication exists:
    // shared OpenGL contexts, the program's scheme, and no Chromium sandbox
    // when running as root (Chromium refuses to start otherwise).
    static void prepareApplication();

    // Where the pages shown here open what they ask to open in a new window
    // (a link with a target of its own, window.open): in `browser`, or here
    // when it is nullptr. No top-level window is made: the page opens in the
    // browser, with that browser's history to go back by.
    void setNewWindowBrowser(WebBrowser* browser) { newWindowBrowser_ = browser; }
    // Whether a page at `opener` may open `target` as its new window: pages
    // from the network may open pages from the network only; the program's
    // own pages may open those and the program's own.
    static bool mayOpenWindow(const QUrl& opener, const QUrl& target);

signals:
    void statusTextChanged(const QString& text);
    void documentComplete(bool ok);
    // A page (of this browser or another) opened a page here as its new window.
    void openedAsNewWindow();
    // The page shown tried to use the external object and may not.
    void externalRefused();

protected:
    // Refused: new windows open in a browser that exists (see setNewWindowBrowser).
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    class BridgePage;
    void printInto(QPrinter* printer);
    void openNewWindow(const QUrl& target);
    QPointer<WebBrowser> newWindowBrowser_;

    void noteRefusal();

    ExternalObject* external_ = nullptr;
    TrustRule trustRule_;
    QUrl shownText_; // the address of the last text loadText showed
    bool shownTextIsOwn_ = false;
    bool refusalNoted_ = false;
    bool loading_ = false;
    DropHandler dropHandler_;
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::unique_ptr<QTemporaryFile> largeText_;
};
