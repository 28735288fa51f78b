#include "platform/browser/WebBrowser.h"

#include <QChildEvent>
#include <QDropEvent>
#include <QMimeData>

#include "platform/browser/ExternalObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>

#include <stdexcept>
#include <unistd.h>

namespace {

// prompt() with this message is a call to the program, not a question to the
// user; the request travels as JSON in the default value. The key is new in
// every run and handed only to the top frame's bridge, so a frame cannot
// call the program by writing the prompt itself.
const QString& bridgeKey()
{
    static const QString key = QStringLiteral("\x01quorvel-external-") + QUuid::createUuid().toString(QUuid::Id128);
    return key;
}

// Installed before any page script runs, so inline scripts that run while the
// page is parsed already see window.external. Every page gets it: the program
// decides on each call whether the page may use the object, and says so when
// it may not. prompt is taken before the page can replace it.
const char* bridgeScript = R"JS(
(function () {
  var KEY = '%1';
  var prompt = window.prompt.bind(window);
  function ask(req) {
    var r = prompt(KEY, JSON.stringify(req));
    if (r === null || r === undefined) throw new Error('The external object is not available to this page');
    var o = JSON.parse(r);
    if (o.e !== undefined) throw new Error(o.e);
    return o;
  }
  function str(a) { return (a === undefined || a === null) ? '' : String(a); }
  var proxy = new Proxy({}, {
    get: function (t, name) {
      if (typeof name !== 'string' || name === 'then' || name === 'toJSON') return undefined;
      var o = ask({op: 'get', name: name});
      if (o.m) return function () {
        return ask({op: 'call', name: name, args: Array.prototype.map.call(arguments, str)}).v;
      };
      return o.v;
    },
    set: function (t, name, value) {
      if (typeof name !== 'string') return false;
      ask({op: 'put', name: name, value: str(value)});
      return true;
    }
  });
  try {
    Object.defineProperty(window, 'external', {value: proxy, configurable: true, writable: false});
  } catch (e) {}
})();
)JS";

bool isProgramOrigin(const QUrl& origin)
{
    const QString scheme = origin.scheme().toLower();
    return scheme == QLatin1String("file") || scheme == QLatin1String("qrc")
        || scheme == QLatin1String(WebBrowser::programScheme());
}

QJsonValue jsonValue(const ExternalValue& v)
{
    switch (v.kind) {
    case ExternalValue::Kind::Number:
        return v.numberValue;
    case ExternalValue::Kind::Boolean:
        return v.booleanValue;
    case ExternalValue::Kind::Text:
        break;
    }
    return QString::fromStdString(v.text);
}

QString jsonReply(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

class WebBrowser::BridgePage : public QWebEnginePage {
public:
    BridgePage(WebBrowser* owner)
        : QWebEnginePage(owner)
        , owner_(owner)
    {
    }

protected:
    bool javaScriptPrompt(
        const QUrl& securityOrigin, const QString& msg, const QString& defaultValue, QString* result) override
    {
        if (msg != bridgeKey())
            return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
        // A page from the network never reaches the user's files, also not
        // through a local page's frame; a local page only when it is one of
        // the program's own.
        ExternalObject* object = owner_->external_;
        if (!object || !isProgramOrigin(securityOrigin) || !owner_->isTrustedPage(url())) {
            owner_->noteRefusal();
            return false;
        }
        const QJsonObject req = QJsonDocument::fromJson(defaultValue.toUtf8()).object();
        const QString op = req.value(QStringLiteral("op")).toString();
        const std::string name = req.value(QStringLiteral("name")).toString().toStdString();
        QJsonObject reply;
        try {
            if (op == QLatin1String("get")) {
                if (object->isMethod(name))
                    reply.insert(QStringLiteral("m"), 1);
                else
                    reply.insert(QStringLiteral("v"), jsonValue(object->getProperty(name)));
            } else if (op == QLatin1String("put")) {
                object->putProperty(name, req.value(QStringLiteral("value")).toString().toStdString());
            } else if (op == QLatin1String("call")) {
                std::vector<std::string> args;
                for (const auto& a : req.value(QStringLiteral("args")).toArray())
                    args.push_back(a.toString().toStdString());
                reply.insert(QStringLiteral("v"), jsonValue(object->callMethod(name, args)));
            } else {
                reply.insert(QStringLiteral("e"), QStringLiteral("Unknown request to the external object"));
            }
        } catch (const std::exception& e) {
            reply.insert(QStringLiteral("e"), QString::fromUtf8(e.what()));
        }
        *result = jsonReply(reply);
        return true;
    }

private:
    WebBrowser* owner_;
};

bool WebBrowser::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == this)
            if (auto* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (dropHandler_ && dropHandler_(static_cast<QDropEvent*>(event)->mimeData(), false)) {
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::Drop:
        if (dropHandler_ && dropHandler_(static_cast<QDropEvent*>(event)->mimeData(), true)) {
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

WebBrowser::WebBrowser(QWidget* parent)
    : QWebEngineView(parent)
{
    auto* page = new BridgePage(this);
    QWebEngineScript script;
    script.setName(QStringLiteral("quorvel-external"));
    script.setSourceCode(QString::fromUtf8(bridgeScript).arg(bridgeKey()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
    // Each local file is an origin of its own, as in desktop browsers: a page
    // in a frame cannot reach into its parent and use the parent's object.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    setPage(page);
    connect(page, &QWebEnginePage::linkHovered, this, &WebBrowser::statusTextChanged);
    // Asked for when createWindow gives no window: the page opens in a
    // browser that exists instead (the engine drops its own new window).
    connect(page, &QWebEnginePage::newWindowRequested, this,
        [this](QWebEngineNewWindowRequest& request) { openNewWindow(request.requestedUrl()); });
    // Drops land on the engine's render widget, a child made when a page first
    // shows: watch the view's children as they come.
    installEventFilter(this);
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        loading_ = true;
        refusalNoted_ = false;
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loading_ = false;
        emit documentComplete(ok);
    });
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::setExternalObject(ExternalObject* object)
{
    external_ = object;
}

bool WebBrowser::isTrustedPage(const QUrl& page) const
{
    if (page.scheme().compare(QLatin1String(programScheme()), Qt::CaseInsensitive) == 0)
        return true;
    // A text's page is its base folder's address: its own word decides.
    if (!shownText_.isEmpty() && page == shownText_)
        return shownTextIsOwn_;
    return trustRule_ && trustRule_(page);
}

void WebBrowser::noteRefusal()
{
    if (refusalNoted_)
        return;
    refusalNoted_ = true;
    emit externalRefused();
}

QWebEngineView* WebBrowser::createWindow(QWebEnginePage::WebWindowType)
{
    return nullptr;
}

bool WebBrowser::mayOpenWindow(const QUrl& opener, const QUrl& target)
{
    if (!target.isValid())
        return false;
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    // The program loads the page itself, past the engine's own rule that
    // keeps network pages from local files: a network page must not get a
    // local page, with the external object, opened for it. Other addresses
    // (javascript:, data:) would run in whatever the target browser shows.
    return isProgramOrigin(target) && isProgramOrigin(opener);
}

void WebBrowser::openNewWindow(const QUrl& target)
{
    if (!mayOpenWindow(page()->url(), target))
        return;
    WebBrowser* browser = newWindowBrowser_ ? newWindowBrowser_.data() : this;
    browser->loading_ = true;
    browser->load(target);
    emit browser->openedAsNewWindow();
}

void WebBrowser::navigate(const QString& addressOrPath)
{
    const QString text = addressOrPath.trimmed();
    if (text.isEmpty())
        return;
    loading_ = true;
    if (text.startsWith(QLatin1Char('/')) || QFileInfo::exists(text))
        load(QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath()));
    else
        load(QUrl::fromUserInput(text));
}

void WebBrowser::goBack()
{
    triggerPageAction(QWebEnginePage::Back);
}
void WebBrowser::goForward()
{
    triggerPageAction(QWebEnginePage::Forward);
}
void WebBrowser::stopLoading()
{
    triggerPageAction(QWebEnginePage::Stop);
}

void WebBrowser::loadText(const QString& text, const QString& baseFolder, bool ownPage)
{
    QString folder = baseFolder.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : baseFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The base is a file address so that the page counts as local and its
    // relative links and pictures resolve beside the document.
    const QUrl base = QUrl::fromLocalFile(folder);
    const QByteArray bytes = text.toUtf8();
    loading_ = true;
    // setHtml goes through a data: address, limited to 2 MB; a larger text is
    // shown from a private temporary file in the same folder.
    if (bytes.size() < 1500 * 1024) {
        largeText_.reset();
        shownText_ = base;
        shownTextIsOwn_ = ownPage;
        setHtml(text, base);
        return;
    }
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral(".quorvel-XXXXXX.html"));
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) {
        file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quorvel-XXXXXX.html"));
        if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) {
            loading_ = false;
            throw std::runtime_error("Cannot create a temporary file for the page");
        }
    }
    const QString path = file->fileName();
    largeText_ = std::move(file);
    shownText_ = QUrl::fromLocalFile(path);
    shownTextIsOwn_ = ownPage;
    load(shownText_);
}

void WebBrowser::setBodyHtml(const QString& html)
{
    // The text travels as a JSON string, so quotes and line ends in it stay text.
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray { html }).toJson(QJsonDocument::Compact));
    page()->runJavaScript(QStringLiteral("if (document.body) document.body.innerHTML = %1[0];").arg(literal));
}

void WebBrowser::printInto(QPrinter* printer)
{
    QEventLoop loop;
    auto done = connect(this, &QWebEngineView::printFinished, &loop, [&loop](bool) { loop.quit(); });
    print(printer);
    loop.exec();
    disconnect(done);
}

void WebBrowser::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0.75, 0.75, 0.75, 0.75), QPageLayout::Inch);
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printInto(p); });
    dialog.exec();
}

void WebBrowser::savePageHtml(const std::string& path)
{
    QString html;
    bool got = false;
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    page()->toHtml([&html, &got, guard](const QString& text) {
        html = text;
        got = true;
        if (guard)
            guard->quit();
    });
    if (!got) {
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!got)
        throw std::runtime_error("Cannot read the page");
    QSaveFile file(QString::fromStdString(path));
    const QByteArray bytes = html.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("Cannot save " + path + ": " + file.errorString().toStdString());
}

bool WebBrowser::waitForDocument(int timeoutMs)
{
    if (!loading_)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &WebBrowser::documentComplete, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    return !loading_;
}

void WebBrowser::registerSchemes()
{
    if (QWebEngineUrlScheme::schemeByName(programScheme()).name().isEmpty()) {
        QWebEngineUrlScheme scheme(programScheme());
        scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

void WebBrowser::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    registerSchemes();
}
