// The scripts a new user finds on the "VBScripts" tab, run as the tab runs them.
#include "base/vopFileListBox.h"
#include "platform/browser/WebBrowser.h"
#include "scripting/RebolF.h"
#include "scripting/ScriptHost.h"
#include "support/MainWindowFixture.h"

#include <QFile>
#include <QTabWidget>
#include <Qsci/qsciscintilla.h>

#include <cstdlib>

namespace {

class DefaultScripts : public testsupport::MainWindowFixture {
protected:
    DefaultScripts()
    {
        for (const char* name : { "wrap-in-tag.vbs", "table-from-tabs.vbs", "list-links.vbs", "typeinfo.vbs" }) {
            QFile source(QString::fromLatin1(DATA_SCRIPTS) + QLatin1String(name));
            EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << name;
            app.write(std::string("scripts/") + name, source.readAll().toStdString());
        }
    }
    void setEditor(const std::string& text)
    {
        window->editor().SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.c_str());
    }
    void runNamed(const char* name)
    {
        window->runCommand([&] { window->scripting->RunNamedScript(name); });
    }
};

TEST_F(DefaultScripts, TableFromTabSeparatedLines)
{
    TQuorvelF& w = start();
    setEditor("Name\tAge\r\nAnn & Bob\t30\r\n");
    runNamed("table-from-tabs.vbs");
    EXPECT_EQ(w.EditorText(),
        "<table>\r\n  <tr><th>Name</th><th>Age</th></tr>\r\n"
        "  <tr><td>Ann &amp; Bob</td><td>30</td></tr>\r\n</table>\r\n");
    EXPECT_TRUE(dialogs.done());
}

TEST_F(DefaultScripts, WrapTheSelectionInATag)
{
    TQuorvelF& w = start();
    setEditor("see word here");
    w.editor().setSelStartNumber(4);
    w.editor().setSelEndNumber(8);
    dialogs.expectInput("Tag", std::string("a href=\"x.htm\""));
    runNamed("wrap-in-tag.vbs");
    EXPECT_EQ(w.EditorText(), "see <a href=\"x.htm\">word</a> here\r\n");
    dialogs.expectInput("Tag", std::nullopt);
    runNamed("wrap-in-tag.vbs");
    EXPECT_EQ(w.EditorText(), "see <a href=\"x.htm\">word</a> here\r\n") << "cancelled: nothing changes";
    EXPECT_TRUE(dialogs.done());
}

TEST_F(DefaultScripts, ListTheLinksOfThePage)
{
    TQuorvelF& w = start();
    setEditor("<a href=\"a.htm\">A</a> <img src='p.gif'> <A HREF=a.htm>again</A>\r\n<script src=\"s.js\"></script>");
    runNamed("list-links.vbs");
    EXPECT_EQ(w.scripting->RebolF->SynMemo1->textBytes(), "a.htm\r\np.gif\r\ns.js\r\n3 address(es) in 4 link(s)\r\n");
    EXPECT_TRUE(dialogs.done());
}

TEST_F(DefaultScripts, TypeInfoPageOfTheSelectedLibrary)
{
    ::setenv("QUORVEL_COMPONENT_PATH", MIRTLE_DIR, 1);
    app.write("libs/notes.txt", "no library");
    ASSERT_TRUE(QFile::copy(
        QString::fromLatin1(TYPELIB_FIXTURES) + "quvfix.tlb", QString::fromStdString(app.file("libs/quvfix.tlb"))));
    TQuorvelF& w = start();
    w.filePanel->filebox->setDirectory(app.file("libs"));
    for (int i = 0; i < w.filePanel->filebox->count(); ++i)
        if (w.filePanel->filebox->itemName(i) == "quvfix.tlb")
            w.filePanel->filebox->setCurrentRow(i);
    ASSERT_EQ(w.filePanel->filebox->FileName(), app.file("libs/quvfix.tlb"));

    runNamed("typeinfo.vbs");
    ASSERT_TRUE(app.exists("typeinfo/quvfix.tlb.html"));
    const std::string page = app.read("typeinfo/quvfix.tlb.html");
    EXPECT_NE(page.find("<h2>Classes</h2>"), std::string::npos) << page;
    EXPECT_NE(page.find("<h2>Functions</h2>"), std::string::npos) << page;
    EXPECT_EQ(w.Rbook->currentWidget(), w.browserTab->browsertab);
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    EXPECT_EQ(w.browserTab->browser->url().toLocalFile().toStdString(), app.file("typeinfo/quvfix.tlb.html"));

    // A file without type information gives a page that says so.
    for (int i = 0; i < w.filePanel->filebox->count(); ++i)
        if (w.filePanel->filebox->itemName(i) == "notes.txt")
            w.filePanel->filebox->setCurrentRow(i);
    runNamed("typeinfo.vbs");
    EXPECT_NE(app.read("typeinfo/notes.txt.html").find("No type information could be read"), std::string::npos);
    EXPECT_TRUE(dialogs.done());
}

} // namespace
