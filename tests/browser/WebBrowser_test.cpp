#include "platform/browser/ExternalObject.h"
#include "platform/browser/WebBrowser.h"
#include "support/TempDir.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

// An external object like the program's: Text and SelText edit one text,
// Join and Fail are methods, any other name is a plain property.
class TestObject : public ExternalObject {
public:
    std::string text = "hello";
    std::map<std::string, std::string> props;
    int calls = 0;

    bool isMethod(const std::string& name) const override { return name == "Join" || name == "Fail" || name == "Flag"; }
    ExternalValue getProperty(const std::string& name) override
    {
        ++calls;
        if (name == "Text")
            return text;
        if (name == "Count")
            return ExternalValue::number(9);
        auto it = props.find(name);
        if (it == props.end())
            throw std::runtime_error("Unknown property " + name);
        return it->second;
    }
    void putProperty(const std::string& name, const std::string& value) override
    {
        ++calls;
        if (name == "SelText")
            text += value;
        else
            props[name] = value;
    }
    ExternalValue callMethod(const std::string& name, const std::vector<std::string>& args) override
    {
        ++calls;
        if (name == "Fail")
            throw std::runtime_error("boom");
        if (name == "Flag")
            return ExternalValue::boolean(false);
        std::string r;
        for (const auto& a : args)
            r += (r.empty() ? "" : "+") + a;
        return r;
    }
};

// An inline script that runs while the page is parsed: every read sees the
// write before it, methods return their results and failures become errors.
const char* probePage = R"(<html><head><script>
var log = [];
var t = window.external.Text;
window.external.SelText = "x";
log.push(t, window.external.Text, window.external.Join("a", "b\"c", 3));
log.push(window.external.Count + 1, window.external.Flag() ? "yes" : "no");
try { window.external.Fail(); } catch (e) { log.push("caught:" + e.message); }
try { var n = window.external.Nothing; log.push("no error"); } catch (e) { log.push("caught:" + e.message); }
window.external.Result = log.join("|");
</script></head><body><p>probe</p></body></html>)";

const std::string expected = "hello|hellox|a+b\"c+3|10|no|caught:boom|caught:Unknown property Nothing";

QString runScript(WebBrowser& browser, const QString& code)
{
    QString out;
    bool done = false;
    browser.page()->runJavaScript(code, [&](const QVariant& v) {
        out = v.toString();
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return out;
}

// Serves one page over http on 127.0.0.1, whatever is asked for.
class PageServer {
public:
    explicit PageServer(QByteArray page)
        : page_(std::move(page))
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, page = page_] {
                    s->readAll();
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                        + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/page.html").arg(server_.serverPort()); }

private:
    QByteArray page_;
    QTcpServer server_;
};

// A click as the user gives it, on the page's render widget.
void clickPage(WebBrowser& browser, QPoint at = QPoint(30, 30))
{
    QWidget* target = browser.focusProxy() ? browser.focusProxy() : &browser;
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
}

// Trusts the local pages under one folder, as the program trusts its own.
WebBrowser::TrustRule trustFolder(const std::string& folder)
{
    return [prefix = QString::fromStdString(folder)](
               const QUrl& page) { return page.isLocalFile() && page.toLocalFile().startsWith(prefix); };
}

TEST(WebBrowser, LocalPagesCallTheExternalObjectSynchronously)
{
    testsupport::TempDir dir;
    dir.write("probe.html", probePage);
    TestObject object;
    WebBrowser browser;
    browser.setExternalObject(&object);
    browser.setTrustRule(trustFolder(dir.path()));
    browser.resize(400, 300);

    browser.navigate(QString::fromStdString(dir.file("probe.html")));
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_EQ(object.props["Result"], expected);

    // Text the program loads itself gets the object too.
    object.text = "hello";
    object.props.clear();
    browser.loadText(QString::fromUtf8(probePage), QString::fromStdString(dir.path()), true);
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_EQ(object.props["Result"], expected);
    // Not so a text that is not the program's, wherever it resolves.
    object.props.clear();
    browser.loadText(QString::fromUtf8(probePage), QString::fromStdString(dir.path()));
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_EQ(object.props.count("Result"), 0u);

    // The body is replaced as text: quotes and line ends survive.
    browser.setBodyHtml(QStringLiteral("<p id=\"n\">it's \"new\"\r\n</p>"));
    EXPECT_EQ(runScript(browser, QStringLiteral("document.getElementById('n').textContent")),
        QStringLiteral("it's \"new\"\n"));

    browser.savePageHtml(dir.file("saved.html"));
    EXPECT_NE(dir.read("saved.html").find("it's \"new\""), std::string::npos);
    // A failed save names the file and the reason, not just that it failed.
    const std::string missing = dir.file("no/such/folder/x.html");
    try {
        browser.savePageHtml(missing);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const std::runtime_error& e) {
        const std::string head = "Cannot save " + missing + ": ";
        EXPECT_EQ(std::string(e.what()).substr(0, head.size()), head);
        EXPECT_GT(std::string(e.what()).size(), head.size()) << e.what();
    }
}

TEST(WebBrowser, OnlyTheProgramsOwnLocalPagesUseTheExternalObject)
{
    testsupport::TempDir own, other;
    own.write("probe.html", probePage);
    other.write("probe.html", probePage);
    // A page of the program's own that shows a stranger in a frame, and a
    // stranger that frames the program's page: neither frame gets the object.
    const std::string framed = "<html><body><iframe src=\"" + own.file("probe.html")
        + "\"></iframe><script>document.title = 'framing'</script></body></html>";
    other.write("frames.html", framed);
    own.write("frames.html", "<html><body><iframe src=\"" + other.file("attack.html") + "\"></iframe></body></html>");
    other.write("attack.html", R"(<html><body><script>
try { window.external.Result = "leak"; } catch (e) {}
try { window.parent.external.Result = "leak"; } catch (e) {}
</script></body></html>)");
    TestObject object;
    WebBrowser browser;
    browser.setExternalObject(&object);
    browser.setTrustRule(trustFolder(own.path()));
    QSignalSpy refused(&browser, &WebBrowser::externalRefused);

    browser.navigate(QString::fromStdString(other.file("probe.html")));
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_EQ(object.calls, 0);
    EXPECT_EQ(refused.count(), 1) << "said once for the page, however often it tried";
    browser.navigate(QString::fromStdString(other.file("frames.html")));
    ASSERT_TRUE(browser.waitForDocument());
    QTest::qWait(300);
    EXPECT_EQ(object.calls, 0);

    browser.navigate(QString::fromStdString(own.file("frames.html")));
    ASSERT_TRUE(browser.waitForDocument());
    QTest::qWait(500);
    EXPECT_EQ(object.props.count("Result"), 0u);

    browser.navigate(QString::fromStdString(own.file("probe.html")));
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_EQ(object.props["Result"], expected);
}

TEST(WebBrowser, NetworkPagesDoNotGetTheExternalObject)
{
    // A hostile page that tries to write and read through the object.
    const QByteArray page = R"(<html><body><script>
var r; try { window.external.Result = "leak"; r = "written"; } catch (e) { r = "null"; }
var t; try { t = window.external.Text; } catch (e) { t = "error"; }
document.title = "done:" + r + ":" + t;
</script></body></html>)";
    PageServer server(page);
    TestObject object;
    WebBrowser browser;
    browser.setExternalObject(&object);
    browser.navigate(server.address());
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.title().startsWith(QLatin1String("done:")); }, 10000));
    EXPECT_EQ(object.calls, 0);
    EXPECT_EQ(object.props.count("Result"), 0u);
    EXPECT_FALSE(browser.title().contains(QLatin1String("hello"))) << browser.title().toStdString();
}

} // namespace

namespace {

TEST(WebBrowser, WhatAPageMayOpenAsANewWindow)
{
    struct Case {
        const char *opener, *target;
        bool allowed;
    };
    const Case cases[] = {
        { "file:///pics/thumbs.html", "file:///pics/a.gif", true },
        { "file:///site/page.htm", "https://example.org/", true },
        { "quorvel:tool", "file:///site/page.htm", true },
        { "http://example.org/", "https://example.org/next", true },
        { "http://example.org/", "file:///home/user/page.html", false },
        { "https://example.org/", "quorvel:tool", false },
        { "data:text/html,x", "file:///site/page.htm", false },
        { "file:///site/page.htm", "javascript:alert(1)", false },
        { "file:///site/page.htm", "data:text/html,<p>x</p>", false },
        { "file:///site/page.htm", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebBrowser::mayOpenWindow(QUrl(QString::fromLatin1(c.opener)), QUrl(QString::fromLatin1(c.target))),
            c.allowed)
            << c.opener << " opens " << c.target;
}

TEST(WebBrowser, NewWindowsOpenInTheBrowserThatIsNamedForThem)
{
    // A page with one large link that opens its target in a new window.
    auto linkPage = [](const QString& target) {
        return QStringLiteral("<html><body style=\"margin:0\"><a href=\"%1\" target=\"_blank\" "
                              "style=\"display:block;height:300px\">open</a></body></html>")
            .arg(target);
    };
    testsupport::TempDir dir;
    dir.write("probe.html", probePage);
    TestObject object;
    WebBrowser side, main;
    for (WebBrowser* b : { &side, &main }) {
        b->setExternalObject(&object);
        b->setTrustRule(trustFolder(dir.path()));
        b->resize(400, 300);
        b->show();
    }
    side.setNewWindowBrowser(&main);

    // A local page opens a local one: it keeps the external object.
    dir.write("links.html", linkPage(QStringLiteral("probe.html")).toStdString());
    side.navigate(QString::fromStdString(dir.file("links.html")));
    ASSERT_TRUE(side.waitForDocument());
    QSignalSpy opened(&main, &WebBrowser::openedAsNewWindow);
    clickPage(side);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 1; }, 10000));
    ASSERT_TRUE(main.waitForDocument());
    EXPECT_EQ(main.url().toLocalFile().toStdString(), dir.file("probe.html"));
    EXPECT_EQ(object.props["Result"], expected);
    EXPECT_EQ(side.url().toLocalFile().toStdString(), dir.file("links.html")) << "the opener stays";

    // A page from the network opens no local page, with or without a browser named.
    PageServer server(
        linkPage(QUrl::fromLocalFile(QString::fromStdString(dir.file("probe.html"))).toString()).toUtf8());
    object.props.clear();
    for (WebBrowser* b : { &main, &side }) {
        b->navigate(server.address());
        ASSERT_TRUE(b->waitForDocument());
    }
    for (WebBrowser* b : { &main, &side }) {
        clickPage(*b);
        QTest::qWait(300);
        EXPECT_EQ(main.url().scheme(), QStringLiteral("http"));
        EXPECT_EQ(opened.count(), 1);
        EXPECT_EQ(object.props.count("Result"), 0u);
    }
}

} // namespace
