/*
 * Tests the XML editor window through a main-window fixture, one fresh application per test. Each
 * test writes its XML into the application's folder with app.write and loads it, and the dialogs
 * the editor will raise are queued beforehand with dialogs.expect..., so every expectation must
 * come before the action that asks. Tree items are made lazily, which is why at and outline call
 * populate before reading children. Results are read back four ways: outline for the tree
 * captions, markup for the serialized document element, attributeRows for the attribute list, and
 * app.read for the exact bytes a save wrote.
 */
#include "xml/ZADEdoU.h"

#include "base/DragData.h"
#include "base/QuorvelError.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

using testsupport::control;

namespace {

// Turns each list/item into an li inside one ul; the transform test expects each li on its own
// line in the written file.
const char* const kListStyleSheet
    = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
      "  <xsl:output method=\"html\"/>\n"
      "  <xsl:template match=\"/\"><ul><xsl:for-each select=\"list/item\">"
      "<li><xsl:value-of select=\".\"/></li></xsl:for-each></ul></xsl:template>\n"
      "</xsl:stylesheet>\n";

class XmlEditor : public testsupport::MainWindowFixture {
protected:
    // The placement test calls stop and start itself, so the window and its settings are rebuilt
    // within one test.
    void SetUp() override { start(); }

    TZADEdoF& xml() { return *window->ZADEdoF; }

    // Returns the full path, which tests compare with xmlFileName and with the text of confirm
    // prompts.
    std::string open(const std::string& name, const std::string& text)
    {
        app.write(name, text);
        xml().LoadXMLFile(app.file(name));
        return app.file(name);
    }

    // The item reached from the top item by the child places given.
    QTreeWidgetItem* at(std::initializer_list<int> places)
    {
        QTreeWidgetItem* item = xml().tree->topLevelItem(0);
        // A child exists only after its parent is populated, so each step populates first; an
        // empty list gives the top item itself.
        for (int place : places) {
            xml().populate(item);
            item = item->child(place);
        }
        return item;
    }

    void select(QTreeWidgetItem* item) { xml().tree->setCurrentItem(item); }

    // The captions of the made items, one level deeper a level.
    std::string outline(QTreeWidgetItem* item = nullptr, int depth = 0)
    {
        // With no item, walks from the first top-level item, or returns an empty string for an
        // empty tree; "<data><x/></data>" gives "data\n x\n", one space per level.
        if (!item)
            return xml().tree->topLevelItemCount() ? outline(xml().tree->topLevelItem(0), 0) : std::string();
        xml().populate(item);
        std::string text = std::string(std::size_t(depth), ' ') + item->text(0).toStdString() + "\n";
        for (int i = 0; i < item->childCount(); ++i)
            text += outline(item->child(i), depth + 1);
        return text;
    }

    // Only the document element is serialized, so the declaration and anything outside the root
    // never appear here; tests use app.read to check those bytes.
    std::string markup() { return xml().xmlDocument.documentElement().xml(); }

    std::string selectedText() { return xml().editor->textCursor().selectedText().toStdString(); }

    void trigger(const char* name) { control<QAction>(xml(), name)->trigger(); }

    void dragOnto(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
    {
        // treeDragDrop is given only the target, so the dragged item is made the current item
        // first.
        select(dragged);
        QMimeData data;
        xml().treeDragDrop(&data, xml().tree, target);
    }

    std::vector<std::string> attributeRows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < xml().attlist->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = xml().attlist->topLevelItem(i);
            // Column 0 holds the name and column 1 the value, so an attribute a with value 1 reads
            // "a=1".
            rows.push_back(row->text(0).toStdString() + "=" + row->text(1).toStdString());
        }
        return rows;
    }
};

TEST_F(XmlEditor, TheMainWindowsEntriesShowTheWindowAndOpenXmlFiles)
{
    EXPECT_FALSE(xml().isVisible());
    window->action(QStringLiteral("ZADEdo1"))->trigger();
    EXPECT_TRUE(xml().isVisible());
    EXPECT_EQ(xml().windowTitle(), "Quorvel XML");
    xml().hide();

    app.write("page.htm", "<p>");
    app.write("data.xml", "<data><x/></data>");
    window->filePanel->DirectoryListBox1->setDirectory(app.path());
    window->filePanel->filebox->selectPath(app.file("page.htm"));
    window->action(QStringLiteral("SendtoZADEdo1"))->trigger(); // not an XML file: ignored
    EXPECT_EQ(xml().tree->topLevelItemCount(), 0);
    EXPECT_FALSE(xml().isVisible());

    // The notes of a page live in the application's "xml" folder.
    window->action(QStringLiteral("SendNotestoXMLEditor1"))->trigger(); // no notes yet
    EXPECT_FALSE(xml().isVisible());
    // The notes of page.htm are looked up as xml/page.xml, so the earlier trigger found nothing
    // and this one opens the window.
    app.mkdir("xml");
    app.write("xml/page.xml", "<notes/>");
    window->action(QStringLiteral("SendNotestoXMLEditor1"))->trigger();
    EXPECT_EQ(xml().xmlFileName, app.file("xml/page.xml"));
    EXPECT_TRUE(xml().isVisible());

    window->filePanel->filebox->selectPath(app.file("data.xml"));
    window->action(QStringLiteral("SendtoZADEdo1"))->trigger();
    EXPECT_EQ(outline(), "data\n x\n");

    // Only drags from the file box are accepted; the same kind of drag from the script box is
    // refused.
    std::unique_ptr<QMimeData> drop(DragData::Make("filebox", app.file("xml/page.xml")));
    EXPECT_TRUE(xml().btnXMLDragOver(drop.get()));
    xml().btnXMLDragDrop(drop.get());
    EXPECT_EQ(xml().xmlFileName, app.file("xml/page.xml"));
    std::unique_ptr<QMimeData> other(DragData::Make("scriptbox", app.file("data.xml")));
    EXPECT_FALSE(xml().btnXMLDragOver(other.get()));
}

TEST_F(XmlEditor, NewAsksForTheRootAndSaveThenForAName)
{
    dialogs.expectInput("Enter root name", "root");
    trigger("New1");
    EXPECT_EQ(outline(), "root\n");
    EXPECT_TRUE(xml().xmlFileName.empty());

    dialogs.expectSaveFile(app.file("new.xml"));
    trigger("Save1");
    EXPECT_EQ(xml().xmlFileName, app.file("new.xml"));
    // The declaration is followed by CRLF, and an empty root is written with an explicit end tag.
    EXPECT_EQ(app.read("new.xml"), "<?xml version=\"1.0\"?>\r\n<root></root>");

    // New closes the file first, with its question; a cancelled name changes nothing more.
    dialogs.expectConfirm("Do you want to save " + app.file("new.xml") + "?", DialogAnswer::No);
    // A nullopt answer stands for a cancelled input dialog; the tree is still empty because New
    // had already closed the file.
    dialogs.expectInput("Enter root name", std::nullopt);
    trigger("New1");
    EXPECT_EQ(xml().tree->topLevelItemCount(), 0);
    EXPECT_TRUE(xml().xmlFileName.empty());
}

TEST_F(XmlEditor, AFileThatIsNotWellFormedIsReportedAndTheDocumentStays)
{
    const std::string good = open("good.xml", "<good><a/></good>");
    app.write("bad.xml", "<r>\n  <a></b>\n</r>\n");
    // Opening another file first asks about the current one; answering No leaves good.xml
    // unwritten.
    dialogs.expectConfirm("Do you want to save the current file " + good + "?", DialogAnswer::No);
    dialogs.expectOpenFile(app.file("bad.xml"));
    dialogs.expectError("Line 2, column");
    trigger("Open1");
    // The open dialog starts in the folder of the current file.
    EXPECT_EQ(dialogs.lastFileRequest().folder, app.path());
    EXPECT_EQ(outline(), "good\n a\n");
    EXPECT_EQ(xml().xmlFileName, good);
    EXPECT_EQ(app.read("bad.xml"), "<r>\n  <a></b>\n</r>\n");
}

TEST_F(XmlEditor, SavingKeepsTheBytesOfAnUneditedFile)
{
    // Single quotes, a doubled space, a tab, CRLF and two Latin-1 bytes all have to come back
    // unchanged.
    const std::string text = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<r  a='1'>\r\n\t<b>\xE9t\xE9</b>\r\n</r>";
    open("kept.xml", text);
    trigger("Save1");
    EXPECT_EQ(app.read("kept.xml"), text);

    // at({ 0 }) is b, not the whitespace before it, since layout whitespace gets no tree item.
    select(at({ 0 }));
    dialogs.expectInput("Attribute name:", "k");
    trigger("Add1");
    trigger("Save1");
    // Only b's start tag changes; the new attribute gets double quotes and the default "new
    // value".
    EXPECT_EQ(app.read("kept.xml"),
        "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<r  a='1'>\r\n\t<b k=\"new value\">\xE9t\xE9</b>\r\n</r>");
}

TEST_F(XmlEditor, TypingInTheTextBoxChangesTheNodeAndSavingWritesIt)
{
    open("t.xml", "<r><a>old</a><b/></r>");
    EXPECT_FALSE(xml().editor->isEnabled());
    select(at({ 0, 0 }));
    ASSERT_TRUE(xml().editor->isEnabled());
    EXPECT_EQ(xml().editor->toPlainText(), "old");
    EXPECT_TRUE(control<QAction>(xml(), "btnurl")->isEnabled());

    // editorEnter and editorExit stand for the box gaining and losing focus; only text set between
    // them is written to the node.
    xml().editorEnter(); // the box has the focus
    xml().editor->setPlainText("new & <text>");
    xml().editorExit();
    xml().editor->setPlainText("not typed"); // without the focus nothing reaches the node
    // Characters typed as text are escaped when serialized.
    EXPECT_EQ(markup(), "<r><a>new &amp; &lt;text&gt;</a><b/></r>");

    select(at({ 1 }));
    EXPECT_FALSE(xml().editor->isEnabled());
    EXPECT_FALSE(xml().editingText);
    EXPECT_EQ(xml().StatusBar1->currentMessage(), "2"); // its index in the node table
    trigger("Save1");
    EXPECT_EQ(app.read("t.xml"), "<r><a>new &amp; &lt;text&gt;</a><b/></r>");
}

TEST_F(XmlEditor, TheTreeLeavesOutLayoutWhitespaceAndAnEditChangesOneLine)
{
    const std::string text = "<?xml version=\"1.0\"?>\r\n<doc>\r\n  <p><b>a</b> <i>b</i></p>\r\n"
                             "  <note  kind='x'>old</note>\r\n  <pre> <c/> </pre>\r\n</doc>\r\n";
    open("w.xml", text);
    EXPECT_EQ(outline(), "doc\n p\n  b\n   #text\n  i\n   #text\n note\n  #text\n pre\n  c\n");
    select(at({ 1, 0 }));
    EXPECT_EQ(xml().StatusBar1->currentMessage(), "8"); // no index went to whitespace
    xml().editorEnter();
    xml().editor->setPlainText("new");
    xml().editorExit();
    dialogs.expectSaveFile(app.file("copy.xml"));
    trigger("SaveAs1");
    std::string edited = text;
    // The edited file differs from the original only where "old" was, at the same line and
    // spacing.
    edited.replace(edited.find("old"), 3, "new");
    EXPECT_EQ(app.read("copy.xml"), edited);
}

TEST_F(XmlEditor, NewElementsAreIndentedLikeTheirSiblingsOnlyWhereWhitespaceIsLayout)
{
    struct Case {
        const char* document;
        const char* saved;
    };
    // Where the parent's whitespace is layout, the new child is put after the last sibling with a
    // copy of the whitespace before it, newline style included: "\r\n\t<a/>" gives "\r\n\t<kid/>".
    // In pre, under xml:space="preserve", or beside text, kid goes straight before the end tag
    // with nothing added, and no whitespace is added where there was none.
    const Case cases[] = {
        { "<r>\n  <a/>\n</r>", "<r>\n  <a/>\n  <kid/>\n</r>" },
        { "<r>\r\n\t<a/></r>", "<r>\r\n\t<a/>\r\n\t<kid/></r>" },
        { "<pre>\n  <a/>\n</pre>", "<pre>\n  <a/>\n<kid/></pre>" },
        { "<r xml:space=\"preserve\">\n  <a/>\n</r>", "<r xml:space=\"preserve\">\n  <a/>\n<kid/></r>" },
        { "<p>Some <b>bold</b> text\n  <a/>\n</p>", "<p>Some <b>bold</b> text\n  <a/>\n<kid/></p>" },
        { "<r><a/></r>", "<r><a/><kid/></r>" },
    };
    for (const Case& c : cases) {
        open("i.xml", c.document);
        select(at({}));
        dialogs.expectInput("Enter new node name", "kid");
        trigger("Child1");
        trigger("Save1");
        EXPECT_EQ(app.read("i.xml"), c.saved) << c.document;
        const QTreeWidgetItem* top = at({});
        // The tree gets the new item as the root's last child as well.
        EXPECT_EQ(top->child(top->childCount() - 1)->text(0), "kid") << c.document;
    }
}

TEST_F(XmlEditor, DuplicateDeleteAndDragKeepTheLinesAroundTheElement)
{
    open("l.xml", "<r>\n  <a x='1'>A</a>\n  <b/>\n  <c/>\n</r>\n");
    select(at({ 0 }));
    trigger("Duplicate1");
    trigger("Save1");
    // The copy goes to the end of the parent on its own indented line.
    EXPECT_EQ(app.read("l.xml"), "<r>\n  <a x='1'>A</a>\n  <b/>\n  <c/>\n  <a x='1'>A</a>\n</r>\n");

    select(at({ 1 }));
    dialogs.expectConfirm("Are you sure you want to delete b", DialogAnswer::Yes);
    trigger("Delete1");
    trigger("Save1");
    // The deleted element's line goes with it, leaving no empty line.
    EXPECT_EQ(app.read("l.xml"), "<r>\n  <a x='1'>A</a>\n  <c/>\n  <a x='1'>A</a>\n</r>\n");

    // After the delete, at({ 1 }) is c; dropping it onto a puts c just before a.
    dragOnto(at({ 1 }), at({ 0 }));
    trigger("Save1");
    EXPECT_EQ(app.read("l.xml"), "<r>\n  <c/>\n  <a x='1'>A</a>\n  <a x='1'>A</a>\n</r>\n");
    // a keeps its text child, so the outline shows #text under each a.
    EXPECT_EQ(outline(), "r\n c\n a\n  #text\n a\n  #text\n");
}

TEST_F(XmlEditor, RenameChangesTheNameAndNothingElseOfTheFile)
{
    open("n.xml", "<r>\r\n  <old k='v'>\r\n    <b>t</b>\r\n  </old>\r\n</r>");
    select(at({ 0 }));
    dialogs.expectInput("Enter new node name", "new");
    trigger("noderename");
    trigger("Save1");
    // Only the tag name in the start and end tags changes; attributes, quotes, CRLF and
    // indentation stay.
    EXPECT_EQ(app.read("n.xml"), "<r>\r\n  <new k='v'>\r\n    <b>t</b>\r\n  </new>\r\n</r>");
    EXPECT_EQ(outline(), "r\n new\n  b\n   #text\n");
}

TEST_F(XmlEditor, ChildTextAndCDataNodesGoAtTheEnd)
{
    open("c.xml", "<r><a>x</a><![CDATA[c]]></r>");
    select(at({ 0 }));
    dialogs.expectInput("Enter new node name", "kid");
    trigger("Child1");
    // Adding a child leaves the parent selected, while a new text node becomes the current item.
    EXPECT_EQ(xml().tree->currentItem(), at({ 0 })); // the selection stays
    trigger("TextNode1");
    EXPECT_EQ(xml().tree->currentItem()->text(0), "#text");
    select(at({ 0 }));
    trigger("CDataSection1");
    // Text, element and CDATA children all go to the end, with defaults "new" and "new cdata".
    EXPECT_EQ(markup(), "<r><a>x<kid/>new<![CDATA[new cdata]]></a><![CDATA[c]]></r>");
    EXPECT_EQ(outline(), "r\n a\n  #text\n  kid\n  #text\n  #cdata-section\n #cdata-section\n");

    // The document refuses an element under a CDATA section, and a bad name.
    select(at({ 1 }));
    dialogs.expectInput("Enter new node name", "x");
    // The refusal comes from the document, and the tree is left as it was.
    dialogs.expectError("cannot have child nodes");
    trigger("Child1");
    select(at({ 0 }));
    dialogs.expectInput("Enter new node name", "two words");
    dialogs.expectError("not a valid XML name");
    trigger("Child1");
    EXPECT_EQ(outline(), "r\n a\n  #text\n  kid\n  #text\n  #cdata-section\n #cdata-section\n");
}

TEST_F(XmlEditor, DeleteAsksAndDuplicateCopiesTheWholeSubtree)
{
    open("d.xml", "<r><a k=\"v\"><b>t</b></a><c/></r>");
    select(at({ 0 }));
    trigger("Duplicate1");
    EXPECT_EQ(markup(), "<r><a k=\"v\"><b>t</b></a><c/><a k=\"v\"><b>t</b></a></r>");
    EXPECT_EQ(outline(), "r\n a\n  b\n   #text\n c\n a\n  b\n   #text\n");

    select(at({ 1 }));
    dialogs.expectConfirm("Are you sure you want to delete c", DialogAnswer::No);
    trigger("Delete1");
    dialogs.expectConfirm("Are you sure you want to delete c", DialogAnswer::Yes);
    trigger("Delete1");
    EXPECT_EQ(markup(), "<r><a k=\"v\"><b>t</b></a><a k=\"v\"><b>t</b></a></r>");
    // After a delete, the parent becomes the current item.
    EXPECT_EQ(xml().tree->currentItem(), at({}));

    dialogs.expectConfirm("Are you sure you want to delete r", DialogAnswer::Yes);
    trigger("Delete1");
    EXPECT_EQ(xml().tree->topLevelItemCount(), 0);
    // Deleting the root empties both the tree and the document.
    EXPECT_TRUE(xml().xmlDocument.documentElement().isNull());
}

TEST_F(XmlEditor, RenameKeepsContentAndNestedNamesake)
{
    struct Case {
        const char* document;
        std::initializer_list<int> item;
        const char* name;
        const char* renamed;
    };
    // Renaming the outer a leaves the inner a alone, and an attribute value equal to the old name
    // stays.
    const Case cases[] = {
        { "<r><a><a>x</a></a></r>", { 0 }, "b", "<r><b><a>x</a></b></r>" },
        { "<r><a><a>x</a></a></r>", { 0, 0 }, "b", "<r><a><b>x</b></a></r>" },
        { "<r><item a=\"item\">x</item></r>", { 0 }, "entry", "<r><entry a=\"item\">x</entry></r>" },
        { "<r><a/><z/></r>", { 0 }, "b", "<r><b/><z/></r>" },
    };
    for (const Case& c : cases) {
        open("r.xml", c.document);
        select(at(c.item));
        const std::string oldName = at(c.item)->text(0).toStdString();
        dialogs.expectInput("Enter new node name", c.name);
        trigger("noderename");
        // The name dialog is prefilled with the current name.
        EXPECT_EQ(dialogs.lastInputValue(), oldName);
        EXPECT_EQ(markup(), c.renamed) << c.document;
        EXPECT_EQ(at(c.item)->text(0).toStdString(), c.name);
    }
    // The renamed item shows the new element's attributes and children.
    EXPECT_EQ(attributeRows(), std::vector<std::string> {});
    open("r.xml", "<r><item a=\"1\"><b/></item></r>");
    select(at({ 0 }));
    dialogs.expectInput("Enter new node name", "entry");
    trigger("noderename");
    EXPECT_EQ(attributeRows(), std::vector<std::string> { "a=1" });
    EXPECT_EQ(outline(), "r\n entry\n  b\n");

    dialogs.expectInput("Enter new node name", "bad name");
    // A name that is not valid is reported as an error, and both the markup and the tree stay as
    // they were.
    dialogs.expectError("Line 1");
    trigger("noderename");
    EXPECT_EQ(markup(), "<r><entry a=\"1\"><b/></entry></r>");
    EXPECT_EQ(outline(), "r\n entry\n  b\n");
}

TEST_F(XmlEditor, DraggingAnElementChecksWhereItGoes)
{
    const char* const document = "<r><a><b/></a><c>t</c><d/></r>";
    open("m.xml", document);
    struct Refused {
        std::initializer_list<int> dragged, target;
        const char* message;
    };
    // Each refused drag throws a QuorvelError carrying exactly this text, and the document is left
    // unchanged.
    const Refused refused[] = {
        { {}, { 0 }, "You can not drag the root node" },
        { { 0 }, {}, "You can not drop on the root node" },
        { { 1, 0 }, { 2 }, "You can not drag a text node" },
        { { 2 }, { 1, 0 }, "You can not drop an a text node" },
        { { 0 }, { 0, 0 }, "You can not drop a node on one of its own descendants" },
    };
    for (const Refused& r : refused) {
        try {
            dragOnto(at(r.dragged), at(r.target));
            ADD_FAILURE() << "no error: " << r.message;
        } catch (const QuorvelError& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
        EXPECT_EQ(markup(), document);
    }
    // Dropping an element onto itself, or onto the sibling right after it, changes nothing.
    dragOnto(at({ 0 }), at({ 0 })); // onto itself
    dragOnto(at({ 0 }), at({ 1 })); // onto its next sibling: where it was
    EXPECT_EQ(markup(), document);

    // The dragged element is put before the target, and the moved item is selected at its new
    // place.
    dragOnto(at({ 2 }), at({ 0 }));
    EXPECT_EQ(markup(), "<r><d/><a><b/></a><c>t</c></r>");
    EXPECT_EQ(xml().tree->currentItem(), at({ 0 }));
    // b leaves a and becomes a sibling of the target c, placed before it.
    dragOnto(at({ 1, 0 }), at({ 2 }));
    EXPECT_EQ(markup(), "<r><d/><a/><b/><c>t</c></r>");
    EXPECT_EQ(outline(), "r\n d\n a\n b\n c\n  #text\n");
}

TEST_F(XmlEditor, AttributeCommands)
{
    open("a.xml", "<r><e a=\"1\" b=\"2\"/></r>");
    select(at({ 0 }));
    EXPECT_EQ(attributeRows(), (std::vector<std::string> { "a=1", "b=2" }));
    dialogs.expectInput("Attribute name:", "c");
    trigger("Add1");
    // Adding a name that already exists overwrites its value in place, so a stays in the first
    // row.
    dialogs.expectInput("Attribute name:", "a"); // an existing name takes the new value
    trigger("Add1");
    EXPECT_EQ(attributeRows(), (std::vector<std::string> { "a=new value", "b=2", "c=new value" }));

    xml().attlist->setCurrentItem(xml().attlist->topLevelItem(1));
    // An empty answer is refused, leaving b at 2; the dialog opened with the current value.
    dialogs.expectInput("Attribute Value:", ""); // refused: no empty value this way
    trigger("Value1");
    EXPECT_EQ(dialogs.lastInputValue(), "2");
    dialogs.expectInput("Attribute Value:", "two");
    trigger("Value1");
    EXPECT_EQ(attributeRows()[1], "b=two");

    xml().attlist->setCurrentItem(xml().attlist->topLevelItem(0));
    dialogs.expectInput("Attribute name:", "z");
    trigger("Rename2");
    // The renamed attribute moves to the end: a becomes z after c.
    EXPECT_EQ(attributeRows(), (std::vector<std::string> { "b=two", "c=new value", "z=new value" }));
    xml().attlist->setCurrentItem(xml().attlist->topLevelItem(0));
    dialogs.expectInput("Attribute name:", "no good");
    dialogs.expectError("not a valid XML name");
    trigger("Rename2");
    // The refused rename leaves row 0, b, current, so Delete2 removes b.
    trigger("Delete2");
    EXPECT_EQ(markup(), "<r><e c=\"new value\" z=\"new value\"/></r>");
}

TEST_F(XmlEditor, NextAndPreviousTextWalkEveryItemWithoutWrapping)
{
    open("n.xml", "<r><a>one</a><b><c>two</c></b><d><![CDATA[three]]></d></r>");
    select(at({ 1 }));
    // These commands act only from a text item or from no selection.
    trigger("PreviousText1"); // an element selected: nothing happens
    EXPECT_EQ(xml().tree->currentItem(), at({ 1 }));
    xml().tree->setCurrentItem(nullptr);
    std::vector<std::string> seen;
    // From no selection the walk begins at the first text node, takes text and CDATA alike in
    // document order, and stays on the last one instead of wrapping; the fourth step shows "three"
    // again.
    for (int i = 0; i < 4; ++i) {
        trigger("NextText1");
        seen.push_back(xml().editor->toPlainText().toStdString());
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "one", "two", "three", "three" }));
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        trigger("PreviousText1");
        seen.push_back(xml().editor->toPlainText().toStdString());
    }
    // Going back stops at the first text node in the same way.
    EXPECT_EQ(seen, (std::vector<std::string> { "two", "one", "one" }));
}

TEST_F(XmlEditor, RegularExpressionFindGoesThroughEveryTextNode)
{
    // The attribute value cat and the name of element c must not match, and é is one character, so
    // cut starts at offset 2.
    open("f.xml", "<r><a>cat dog cot</a><b x=\"cat\">bird</b><c>\xC3\xA9 cut</c><d><![CDATA[cat]]></d></r>");
    trigger("reFind1");
    ASSERT_TRUE(xml().regFind->isVisible());
    xml().regFindText->setText(QStringLiteral("c.t"));
    std::vector<std::string> found;
    // When the matches run out, the find panel hides; the cap of 10 keeps a failing search from
    // looping forever.
    while (xml().regFind->isVisible() && found.size() < 10) {
        xml().regFindFind();
        if (xml().regFind->isVisible())
            found.push_back(xml().tree->currentItem()->parent()->text(0).toStdString() + ":"
                + std::to_string(xml().editor->textCursor().selectionStart()) + ":" + selectedText());
    }
    EXPECT_EQ(found, (std::vector<std::string> { "a:0:cat", "a:8:cot", "c:2:cut", "d:0:cat" }));

    // An expression that matches nothing long still moves on.
    trigger("reFind1");
    // x* matches the empty string at every position, so the test checks that repeated finds still
    // end within 100 requests.
    xml().regFindText->setText(QStringLiteral("x*"));
    int requests = 0;
    while (xml().regFind->isVisible() && requests < 100) {
        xml().regFindFind();
        ++requests;
    }
    EXPECT_FALSE(xml().regFind->isVisible());
}

TEST_F(XmlEditor, TransformToBrowserUsesTheStyleSheetOfTheEditor)
{
    open("list.xml", "<list><item>one</item><item>two</item></list>");
    app.write("page.html", "<p>");
    window->OpenDocument(app.file("page.html"));
    // The style sheet has to be the document open in the main window; a plain HTML page gives this
    // error.
    dialogs.expectError("There is currently no XSL file loaded in Quorvel");
    trigger("TransformtoBrowser1");

    app.write("list.xsl", kListStyleSheet);
    window->OpenDocument(app.file("list.xsl"));
    trigger("TransformtoBrowser1");
    // The output file is named xxx_ followed by the XML file's base name, and the browser tab is
    // shown.
    EXPECT_EQ(app.read("xxx_list.html"), "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n");
    EXPECT_EQ(window->Rbook->currentWidget(), window->browserTab->browsertab);

    app.write("broken.xsl",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template>");
    window->OpenDocument(app.file("broken.xsl"));
    dialogs.expectError("There is a syntax error in the XSL document");
    trigger("TransformtoBrowser1");
    // A style sheet that fails to compile gives an error and leaves the previous output untouched.
    EXPECT_EQ(app.read("xxx_list.html"), "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n");
}

TEST_F(XmlEditor, TransformsKeepTheBlanksBetweenInlineElements)
{
    open("inline.xml", "<p><b>a</b> <i>b</i></p>");
    app.write("words.xsl",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of select=\".\"/></xsl:template>"
        "</xsl:stylesheet>");
    window->OpenDocument(app.file("words.xsl"));
    trigger("TransformtoBrowser1");
    // The space between b and i is kept in the transform even though the tree gives it no item.
    EXPECT_EQ(app.read("xxx_inline.html"), "a b");
}

TEST_F(XmlEditor, WindowPlacementIsKeptInTheSettings)
{
    xml().setGeometry(40, 50, 500, 400);
    // Stopping saves the placement and starting again reads it back; only the size is compared.
    stop();
    start();
    EXPECT_EQ(xml().size(), QSize(500, 400));
}

} // namespace
