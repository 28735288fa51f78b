#include "platform/browser/ExternalObject.h"
#include "platform/browser/WebBrowser.h"
#include "support/TempDir.h"

#include <QHostAddress>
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

    bool isMethod(const std::string& name) const override
    {
        return name == "Join" || name == "Fail" || name == "Flag";
    }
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

TEST(WebBrowser, LocalPagesCallTheExternalObjectSynchronously)
{
    testsupport::TempDir dir;
    dir.write("probe.html", probePage);
    TestObject object;
    WebBrowser browser;
    browser.setExternalObject(&object);
    browser.resize(400, 300);

    browser.navigate(QString::fromStdString(dir.file("probe.html")));
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_EQ(object.props["Result"], expected);

    // Text the program loads itself gets the object too.
    object.text = "hello";
    object.props.clear();
    browser.loadText(QString::fromUtf8(probePage), QString::fromStdString(dir.path()));
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_EQ(object.props["Result"], expected);

    // The body is replaced as text: quotes and line ends survive.
    browser.setBodyHtml(QStringLiteral("<p id=\"n\">it's \"new\"\r\n</p>"));
    EXPECT_EQ(runScript(browser, QStringLiteral("document.getElementById('n').textContent")),
              QStringLiteral("it's \"new\"\n"));

    browser.savePageHtml(dir.file("saved.html"));
    EXPECT_NE(dir.read("saved.html").find("it's \"new\""), std::string::npos);
    EXPECT_THROW(browser.savePageHtml(dir.file("no/such/folder/x.html")), std::runtime_error);
}

TEST(WebBrowser, NetworkPagesDoNotGetTheExternalObject)
{
    // A hostile page that knows the bridge's protocol and calls it directly.
    const QByteArray page = R"(<html><body><script>
var r = window.prompt("\u0001quorvel-external", JSON.stringify({op: "put", name: "Result", value: "leak"}));
var t; try { t = window.external.Text; } catch (e) { t = "error"; }
document.title = "done:" + (r === null ? "null" : r) + ":" + t;
</script></body></html>)";
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, page] {
                s->readAll();
                s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                         + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
                s->disconnectFromHost();
            });
        }
    });
    TestObject object;
    WebBrowser browser;
    browser.setExternalObject(&object);
    browser.navigate(QStringLiteral("http://127.0.0.1:%1/page.html").arg(server.serverPort()));
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.title().startsWith(QLatin1String("done:")); }, 10000));
    EXPECT_EQ(object.calls, 0);
    EXPECT_EQ(object.props.count("Result"), 0u);
    EXPECT_FALSE(browser.title().contains(QLatin1String("hello"))) << browser.title().toStdString();
}

} // namespace
