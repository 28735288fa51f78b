/*
 * Tests the xmldom Document and Node wrappers: parsing and error reporting, refusing outside files
 * and entity expansion, node handles across edits, attribute rules, cloning and XSLT transforms.
 * Most weight falls on saving, which must write the loaded text byte for byte and change only what
 * was edited. Each test builds its own Documents from strings or fixture files. The last test
 * checks the wrapper against libxml2's canonical form and the xsltproc output that xmlcompare
 * computes.
 */
#include "platform/xmldom/XmlDom.h"

#include "support/TempDir.h"

#include "xmldom/XmlCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

using xmldom::Document;
using xmldom::DomError;
using xmldom::Node;
using xmldom::NodeType;

namespace {

// Text, CDATA and comment children show up under their DOM names, such as "#text", so the tests
// can check where whitespace nodes sit.
std::vector<std::string> childNames(const Node& node)
{
    std::vector<std::string> names;
    for (const Node& c : node.childNodes())
        names.push_back(c.nodeName());
    return names;
}

} // namespace

TEST(XmlDom, LoadingKeepsEveryTextNodeAndKnowsWhichIsWhitespace)
{
    Document doc;
    // Every gap between tags holds only whitespace and becomes its own text node, so r has nine
    // children: even indices are text, 1 is a, 3 is b, 5 is p and 7 is the comment.
    doc.loadXML("<?xml version=\"1.0\"?>\n<r>\n  <a> x </a>\n  <b><![CDATA[  ]]></b>\n"
                "  <p xml:space=\"preserve\"> <i/> </p>\n  <!-- c -->\n</r>\n");
    const Node r = doc.documentElement();
    EXPECT_EQ(childNames(r),
        (std::vector<std::string> { "#text", "a", "#text", "b", "#text", "p", "#text", "#comment", "#text" }));
    const auto children = r.childNodes();
    EXPECT_TRUE(children[0].isWhitespace());
    EXPECT_EQ(children[0].nodeValue(), "\n  ");
    EXPECT_FALSE(children[1].childNodes().at(0).isWhitespace()); // " x "
    EXPECT_FALSE(children[3].childNodes().at(0).isWhitespace()); // CDATA is never layout
    EXPECT_EQ(children[0].nextSibling(), children[1]);
    EXPECT_EQ(children[1].previousSibling(), children[0]);
    EXPECT_EQ(r.firstChild(), children[0]);

    // xml:space="preserve" holds for the element and what lies inside it.
    const Node p = children[5];
    // Index 1 of p's children is the element i, so the test checks that the setting is inherited
    // and not only held on p.
    EXPECT_FALSE(r.preservesSpace());
    EXPECT_TRUE(p.preservesSpace());
    EXPECT_TRUE(p.childNodes().at(1).preservesSpace());
    // An xsl:text element in the XSLT namespace counts as preserving space without any xml:space
    // attribute.
    doc.loadXML("<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:text> </xsl:text>"
                "</xsl:stylesheet>");
    EXPECT_TRUE(doc.documentElement().firstChild().preservesSpace());
    // Loading alone does not mark the document modified; compare the edits that follow insertion
    // below.
    EXPECT_FALSE(doc.modified());
}

TEST(XmlDom, AParseErrorNamesLineAndColumnAndKeepsTheContent)
{
    Document doc;
    // The document loaded first shows that a failed load leaves the earlier content in place.
    doc.loadXML("<kept/>");
    try {
        doc.loadXML("<r>\n  <a></b>\n</r>");
        FAIL() << "no error";
    } catch (const DomError& e) {
        EXPECT_NE(std::string(e.what()).find("Line 2, column"), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc.documentElement().nodeName(), "kept");
    // The four inputs are an empty text, no element at all, two root elements and an undefined
    // entity; each must throw.
    for (const char* bad : { "", "just text", "<a/><b/>", "<a>&undefined;</a>" })
        EXPECT_THROW(doc.loadXML(bad), DomError) << bad;
}

TEST(XmlDom, OutsideFilesAreNeverRead)
{
    testsupport::TempDir dir;
    dir.write("secret.txt", "SECRET");
    dir.write("defaults.dtd", "<!ATTLIST r leaked CDATA \"SECRET\">");
    const std::string secret = dir.file("secret.txt");
    // Four routes to the secret file: an external entity given as a file URI, the same given as a
    // plain path, an external DTD in the same directory that adds a default attribute, and an
    // external parameter entity.
    const char* const documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://%s\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"%s\">]><r a=\"1\">&x;</r>",
        "<!DOCTYPE r SYSTEM \"defaults.dtd\"><r/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"%s\"> %p;]><r/>",
    };
    for (const char* pattern : documents) {
        std::string text = pattern;
        // The third pattern has no placeholder and is used as it stands.
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, secret);
        dir.write("doc.xml", text);
        Document doc;
        try {
            doc.load(dir.file("doc.xml"));
        } catch (const DomError&) {
            continue; // refusing the document is as good as not reading the file
        }
        // Neither the saved text nor the attribute the DTD would add may carry the file's content.
        EXPECT_EQ(doc.xml().find("SECRET"), std::string::npos) << text;
        EXPECT_EQ(doc.documentElement().getAttribute("leaked"), "") << text;
    }
}

TEST(XmlDom, EntityExpansionBombsFailWithAMessage)
{
    // a0 has 30 characters and each later entity refers to the one before it ten times. Fully
    // expanded, a9 would be 10^9 × 30 = 3×10^10 characters, from a source under a kilobyte.
    std::string bomb = "<!DOCTYPE r [<!ENTITY a0 \"lollollollollollollollollollol\">";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><r>&a9;</r>";
    Document doc, style;
    style.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:template match=\"/\"><xsl:value-of select=\".\"/></xsl:template></xsl:stylesheet>");
    // The load may refuse the bomb with a non-empty message. If it accepts it instead, neither
    // saving nor transforming may expand the references.
    try {
        doc.loadXML(bomb);
        EXPECT_LT(doc.xml().size(), bomb.size() * 2); // kept as references, never expanded
        EXPECT_THROW(doc.transformNode(style), DomError); // nor by a transform
    } catch (const DomError& e) {
        EXPECT_STRNE(e.what(), "");
    }
}

TEST(XmlDom, InsertedNodesKeepTheirIdentity)
{
    Document doc;
    doc.loadXML("<r><a>one</a></r>");
    Node a = doc.documentElement().childNodes().at(0);
    // A second text node stays a node of its own (libxml2 would merge it).
    Node added = a.appendChild(doc.createTextNode("two"));
    ASSERT_EQ(a.childNodes().size(), 2u);
    added.setNodeValue("2");
    // Changing the handle changes the text in the parent, so the handle still refers to the
    // inserted node after the append.
    EXPECT_EQ(a.xml(), "<a>one2</a>");
    EXPECT_EQ(a.childNodes().at(1), added);

    // The value contains the CDATA end marker, and the reload below checks it is written so that
    // the same tree reads back.
    Node cdata = a.insertBefore(doc.createCDATASection("x]]>y"), added);
    EXPECT_EQ(childNames(a), (std::vector<std::string> { "#text", "#cdata-section", "#text" }));
    Document again;
    again.loadXML(doc.xml());
    // The root of the reloaded copy has a as its first child, so the two serializations must
    // match.
    EXPECT_EQ(again.documentElement().childNodes().at(0).xml(), a.xml());
    EXPECT_EQ(cdata.parentNode(), a);
    // Inserting and editing nodes marks the document modified, unlike loading.
    EXPECT_TRUE(doc.modified());
}

TEST(XmlDom, ANodeCannotGoInsideItselfOrUnderText)
{
    Document doc;
    doc.loadXML("<r><a><b/></a><t>text</t></r>");
    Node a = doc.documentElement().childNodes().at(0);
    Node b = a.childNodes().at(0);
    // b lies inside a, so appending a under b would put a inside itself.
    EXPECT_THROW(b.appendChild(a), DomError);
    EXPECT_THROW(a.appendChild(a), DomError);
    Node text = doc.documentElement().childNodes().at(1).childNodes().at(0);
    EXPECT_THROW(text.appendChild(doc.createElement("x")), DomError);
    // The refused calls leave the tree exactly as it was loaded.
    EXPECT_EQ(doc.documentElement().xml(), "<r><a><b/></a><t>text</t></r>");
}

TEST(XmlDom, NodesFromAnotherDocumentAreCopiedIn)
{
    Document doc, scratch;
    doc.loadXML("<r><old k=\"v\">x</old><z/></r>");
    scratch.loadXML("<new k=\"v\">x</new>");
    Node r = doc.documentElement();
    Node old = r.childNodes().at(0);
    // The scratch root belongs to another document, so what replaceChild returns is a node in doc,
    // as its parent below shows.
    Node put = r.replaceChild(scratch.documentElement(), old);
    scratch.loadXML("<other/>"); // the copy does not depend on the scratch document
    EXPECT_EQ(r.xml(), "<r><new k=\"v\">x</new><z/></r>");
    EXPECT_EQ(put.parentNode(), r);
    // The replaced node is detached from the tree.
    EXPECT_TRUE(old.parentNode().isNull());
    EXPECT_EQ(old.nodeName(), "old"); // a removed node stays readable
}

TEST(XmlDom, AttributesKeepTheirPlaceWhenSetAndRefuseBadNames)
{
    Document doc;
    doc.loadXML("<r a=\"1\" b=\"2\"/>");
    Node r = doc.documentElement();
    // Setting an existing attribute keeps it first in order; a new one goes last.
    r.setAttribute("a", "x & <y>");
    r.setAttribute("c", "3");
    std::vector<std::string> names;
    for (const Node& a : r.attributes())
        names.push_back(a.nodeName() + "=" + a.nodeValue());
    // Values read back unescaped, while xml() below escapes them on writing.
    EXPECT_EQ(names, (std::vector<std::string> { "a=x & <y>", "b=2", "c=3" }));
    EXPECT_EQ(r.xml(), "<r a=\"x &amp; &lt;y&gt;\" b=\"2\" c=\"3\"/>");
    // The four names are empty, start with a digit, contain a space, or carry an '=' and quotes.
    for (const char* bad : { "", "1a", "a b", "a=\"x\"" })
        EXPECT_THROW(r.setAttribute(bad, "v"), DomError) << bad;
    EXPECT_THROW(doc.createElement("no good"), DomError);
    // Index 1 is b after the edits above, and changing it through the attribute node counts as
    // setting it.
    r.attributes().at(1).setNodeValue("two");
    r.removeAttribute("a");
    EXPECT_EQ(r.xml(), "<r b=\"two\" c=\"3\"/>");
}

TEST(XmlDom, CloneIsDeepAndDetached)
{
    Document doc;
    doc.loadXML("<r><a k=\"v\"><b>t</b></a></r>");
    Node a = doc.documentElement().childNodes().at(0);
    // A deep clone copies attributes and descendants; a shallow one, below, keeps only the
    // attributes.
    Node copy = a.cloneNode(true);
    EXPECT_TRUE(copy.parentNode().isNull());
    EXPECT_EQ(copy.xml(), a.xml());
    EXPECT_EQ(a.cloneNode(false).xml(), "<a k=\"v\"/>");
    // A detached clone of the same document can be appended as it is.
    doc.documentElement().appendChild(copy);
    EXPECT_EQ(doc.documentElement().xml(), "<r><a k=\"v\"><b>t</b></a><a k=\"v\"><b>t</b></a></r>");
}

TEST(XmlDom, TransformWritesTheStyleSheetsOutputAndNothingElse)
{
    testsupport::TempDir dir;
    Document doc, style;
    doc.loadXML("<list><item>one</item><item>two</item></list>");
    style.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:output method=\"html\"/><xsl:template match=\"/\"><ul><xsl:for-each select=\"list/item\">"
                  "<li><xsl:value-of select=\".\"/><xsl:text> </xsl:text></li></xsl:for-each></ul>"
                  "</xsl:template></xsl:stylesheet>");
    // The html output method writes line breaks around the ul and li elements; xsl:text keeps the
    // space after each item.
    EXPECT_EQ(doc.transformNode(style), "<ul>\n<li>one </li>\n<li>two </li>\n</ul>\n");

    const std::string written = dir.file("written.txt");
    // Version 1.1 allows xsl:document, which would write a file; the transform must throw and
    // write nothing.
    style.loadXML("<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:template match=\"/\"><xsl:document href=\""
        + written + "\">x</xsl:document></xsl:template></xsl:stylesheet>");
    EXPECT_THROW(doc.transformNode(style), DomError);
    EXPECT_FALSE(std::filesystem::exists(written));

    // A document that is not a style sheet and an unparsable XPath expression must both throw.
    style.loadXML("<notxsl/>");
    EXPECT_THROW(doc.transformNode(style), DomError);
    style.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template></xsl:stylesheet>");
    EXPECT_THROW(doc.transformNode(style), DomError);
}

namespace {

// The element children of a node.
std::vector<Node> elements(const Node& node)
{
    std::vector<Node> list;
    for (const Node& c : node.childNodes())
        if (c.nodeType() == NodeType::Element)
            list.push_back(c);
    return list;
}

// What was written loads again as the same tree.
void expectLoadsAsTheSameTree(const Document& doc, const std::string& label)
{
    // Only the document elements are compared, so differences in the prolog go unchecked;
    // ASSERT_NO_THROW leaves the helper at once on failure.
    Document again;
    ASSERT_NO_THROW(again.loadXML(doc.xml())) << label;
    EXPECT_EQ(again.documentElement().xml(), doc.documentElement().xml()) << label;
}

// Expects an element with an end tag. The first match renames the start tag and the last "</from>"
// renames the end tag; for example "<old x='1' >…</old>" becomes "<new x='1' >…</new>".
std::string renamedMarkup(const Node& element, const std::string& from, const std::string& to)
{
    std::string markup = element.xml();
    markup.replace(markup.find(from), from.size(), to);
    markup.replace(markup.rfind("</" + from + ">"), from.size() + 3, "</" + to + ">");
    return markup;
}

} // namespace

TEST(XmlDom, SavingWritesTheTextAsLoadedWithOnlyTheEditsChanged)
{
    using Edit = std::function<void(Document&, Node)>;
    struct Case {
        const char* label;
        std::string before;
        Edit edit;
        std::string after;
    };
    // Each case gives the exact expected bytes: untouched parts keep their quotes, spacing, CR LF
    // breaks, character references, entity references and CDATA. Values that are set are written
    // with double quotes, and new line breaks follow the file's CR LF. A removed attribute takes
    // its leading blank with it, and an element that gains children keeps a blank before its '>'.
    const Case cases[] = {
        { "nothing edited", "<?xml version='1.0'?>\r\n<r  a='1' >\r\n\t<b>&#233;&amp;&gt;\r</b><c></c>\r\n</r>\r\n",
            [](Document&, Node) {},
            "<?xml version='1.0'?>\r\n<r  a='1' >\r\n\t<b>&#233;&amp;&gt;\r</b><c></c>\r\n</r>\r\n" },
        { "one text of a CR LF file", "<r>\r\n  <a x='1'>old</a>\r\n  <b></b>\r\n</r>\r\n",
            [](Document&, Node r) { elements(r)[0].firstChild().setNodeValue("new\nline & <more>"); },
            "<r>\r\n  <a x='1'>new\r\nline &amp; &lt;more&gt;</a>\r\n  <b></b>\r\n</r>\r\n" },
        { "one attribute's value", "<e a='1'  b=\"2\"\n   c='3'/>",
            [](Document&, Node e) { e.attributes().at(1).setNodeValue("two"); }, "<e a='1'  b=\"two\"\n   c='3'/>" },
        { "an attribute removed, one added", "<e a='1'\tb='2' />",
            [](Document&, Node e) {
                e.removeAttribute("a");
                e.setAttribute("k", "v");
            },
            "<e\tb='2' k=\"v\" />" },
        { "children for empty elements", "<r><a/><b /></r>",
            [](Document& doc, Node r) {
                elements(r)[0].appendChild(doc.createElement("kid"));
                elements(r)[1].appendChild(doc.createTextNode("t"));
            },
            "<r><a><kid/></a><b >t</b></r>" },
        { "beside an entity and a CDATA section",
            "<!DOCTYPE r [<!ENTITY e \"E\">]>\n<r>&e; <d><![CDATA[<x>]]>\n</d><a/></r>\n",
            [](Document&, Node r) { elements(r)[1].setAttribute("k", "v"); },
            "<!DOCTYPE r [<!ENTITY e \"E\">]>\n<r>&e; <d><![CDATA[<x>]]>\n</d><a k=\"v\"/></r>\n" },
        { "a copy of an element", "<r>\n  <a x='1'>t&#233;</a>\n</r>",
            [](Document&, Node r) { r.appendChild(elements(r)[0].cloneNode(true)); },
            "<r>\n  <a x='1'>t&#233;</a>\n<a x='1'>t&#233;</a></r>" },
        { "around comments and processing instructions",
            "<?xml version=\"1.0\"?>\n<!-- head -->\n<r><?pi  data ?><!--  c  --><a/></r>\n<!-- tail -->\n",
            [](Document&, Node r) { r.removeChild(elements(r)[0]); },
            "<?xml version=\"1.0\"?>\n<!-- head -->\n<r><?pi  data ?><!--  c  --></r>\n<!-- tail -->\n" },
        { "a namespaced attribute", "<s:r xmlns:s='urn:s' s:k='1'><s:a/></s:r>",
            [](Document&, Node r) { r.setAttribute("s:k", "2"); }, "<s:r xmlns:s='urn:s' s:k=\"2\"><s:a/></s:r>" },
        { "a new name, all else kept", "<r>\r\n  <old x='1' >\r\n    <b>t</b>\r\n  </old>\r\n</r>",
            [](Document&, Node r) {
                const Node old = elements(r)[0];
                Document scratch;
                scratch.loadXML(renamedMarkup(old, "old", "new"));
                // replaceChild returns the copy from the scratch document; adoptLayoutOf(old)
                // makes it keep the old element's spacing and line breaks, such as the blank
                // before '>'.
                r.replaceChild(scratch.documentElement(), old).adoptLayoutOf(old);
            },
            "<r>\r\n  <new x='1' >\r\n    <b>t</b>\r\n  </new>\r\n</r>" },
    };
    // A fresh Document per case keeps one case's edits out of the next.
    for (const Case& c : cases) {
        Document doc;
        doc.loadXML(c.before);
        c.edit(doc, doc.documentElement());
        EXPECT_EQ(doc.xml(), c.after) << c.label;
        expectLoadsAsTheSameTree(doc, c.label);
    }
}

TEST(XmlDom, NewValuesAreEscapedAndTakeTheDocumentsLineBreaks)
{
    Document doc;
    // The root's children are a CR LF text, the CDATA section, a CR LF text, t and a CR LF text,
    // so index 1 is the CDATA section.
    doc.loadXML("<r>\r\n<![CDATA[a]]>\r\n<t>x</t>\r\n</r>");
    const Node r = doc.documentElement();
    r.childNodes().at(1).setNodeValue("b\nc]]>d");
    elements(r)[0].setAttribute("q", "say \"hi\"\n<&>");
    // A lone CR must come back as CR after reloading, which a literal CR would not, since parsers
    // turn line ends into LF.
    elements(r)[0].firstChild().setNodeValue("\r&");
    const std::string saved = doc.xml();
    // The first LF after the edited CDATA value must directly follow a CR, so the new line break
    // was written as CR LF.
    EXPECT_EQ(saved.find('\n', saved.find("b")), saved.find("\r\n", saved.find("b")) + 1) << saved;
    EXPECT_EQ(saved.substr(0, 5), "<r>\r\n");
    expectLoadsAsTheSameTree(doc, saved);
    Document again;
    again.loadXML(saved);
    EXPECT_EQ(again.documentElement().childNodes().at(1).nodeValue(), "b\nc]]>d");
    EXPECT_EQ(elements(again.documentElement())[0].getAttribute("q"), "say \"hi\"\n<&>");
    EXPECT_EQ(elements(again.documentElement())[0].firstChild().nodeValue(), "\r&");
}

TEST(XmlDom, ADocumentInAnotherEncodingIsWrittenInItWithItsLayout)
{
    Document doc;
    const std::string latin1
        = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<r  a='1'>\r\n\t<b>\xE9t\xE9</b>\r\n</r>";
    doc.loadXML(latin1);
    elements(doc.documentElement())[0].setAttribute("k", "\xC3\xA9"); // typed as UTF-8, as every value
    // The UTF-8 value is written in the document's declared encoding, and the whole layout stays.
    EXPECT_EQ(doc.xml(),
        "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<r  a='1'>\r\n\t<b k=\"\xE9\">\xE9t\xE9</b>\r\n</r>");

    // A character the encoding does not have is written as a reference.
    doc.loadXML(latin1);
    elements(doc.documentElement())[0].firstChild().setNodeValue("\xE2\x82\xAC");
    // Here the whole document is written afresh: the quotes, the double blank and the final line
    // break change, while the CR LF breaks stay.
    EXPECT_EQ(
        doc.xml(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r a=\"1\">\r\n\t<b>&#8364;</b>\r\n</r>\r\n");

    // UTF-7 would encode the markup itself: the file could not be read again.
    doc.loadXML("<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<r><a>x</a></r>\n");
    elements(doc.documentElement())[0].setAttribute("k", "v");
    // The UTF-7 document is saved with a UTF-8 declaration instead.
    EXPECT_EQ(doc.xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a k=\"v\">x</a></r>\n");
}

TEST(XmlDom, AnElementWithMoreAttributesThanAnyDocumentIsRefused)
{
    // Builds "<r a0=… a1=… />" with the given number of attributes, each holding the same value.
    const auto element = [](int count, const std::string& value) {
        std::string text = "<r";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"" + value + "\"";
        return text + "/>";
    };
    Document doc;
    doc.loadXML(element(1000, "1"));
    try {
        // 10001 attributes on the second line must be refused, with the line number in the
        // message.
        doc.loadXML("<x>\n" + element(10001, "1") + "</x>");
        FAIL() << "no error";
    } catch (const DomError& e) {
        EXPECT_NE(std::string(e.what()).find("Line 2: an element has more than 10000 attributes"), std::string::npos)
            << e.what();
    }
    // The failed load leaves the earlier 1000-attribute document in place.
    EXPECT_EQ(doc.documentElement().attributes().size(), 1000u);
    // Signs in values, comments and CDATA sections are no attributes.
    const std::string signs(20000, '=');
    doc.loadXML("<r v=\"" + signs + "\"><!--" + signs + "--><![CDATA[" + signs + "]]><?pi " + signs + "?></r>");
    EXPECT_EQ(doc.documentElement().attributes().size(), 1u);
}

TEST(XmlDom, TransformsSeeTheWhitespaceTheStyleSheetKeeps)
{
    // The %s placeholder takes a top-level declaration; the template writes the string value of
    // the whole document.
    const std::string words = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:output method=\"text\"/>%s"
                              "<xsl:template match=\"/\"><xsl:value-of select=\".\"/></xsl:template></xsl:stylesheet>";
    const auto styleSheet = [&](const std::string& declaration) {
        std::string text = words;
        return text.replace(text.find("%s"), 2, declaration);
    };
    Document doc, style;
    // The root's child at index 1 is the blank text between b and i.
    doc.loadXML("<p><b>a</b> <i>b</i></p>");
    const Node blank = doc.documentElement().childNodes().at(1);
    style.loadXML(styleSheet(""));
    EXPECT_EQ(doc.transformNode(style), "a b");
    style.loadXML(styleSheet("<xsl:strip-space elements=\"p\"/>"));
    EXPECT_EQ(doc.transformNode(style), "ab");
    // Stripping is the transform's: the document keeps its text.
    EXPECT_EQ(blank.parentNode(), doc.documentElement());
    EXPECT_EQ(doc.documentElement().childNodes().size(), 3u);
    EXPECT_EQ(doc.xml(), "<p><b>a</b> <i>b</i></p>");
}

namespace {

// Each fixture is loaded, saved and transformed with each style sheet; XMLDOM_FIXTURES names their
// directory.
const char* const kFixtures[] = { "reference.xml", "icon.svg", "feed.rss", "poem.xml" };
const char* const kStyleSheets[] = { "words.xsl", "strip.xsl" };

std::string fixture(const std::string& name)
{
    return std::string(XMLDOM_FIXTURES) + "/" + name;
}

} // namespace

TEST(XmlDom, RealKindsOfFileComeBackCanonicallyEqualAndTransformAsXsltprocDoes)
{
    testsupport::TempDir dir;
    for (const char* name : kFixtures) {
        const std::string original = xmlcompare::readFile(fixture(name));
        ASSERT_FALSE(original.empty()) << name;
        Document doc;
        doc.load(fixture(name));
        // An unedited load and save must give the file back byte for byte.
        EXPECT_EQ(doc.xml(), original) << name;
        // Setting every value makes each one be written again, so the comparisons below test the
        // writer and not just the copy of the loaded text.
        xmlcompare::rewriteEveryValue(doc.documentElement());
        const std::string saved = doc.xml();
        EXPECT_EQ(xmlcompare::canonical(saved), xmlcompare::canonical(original)) << name << "\n" << saved;
        // The lines hold the same markup: nothing was indented or joined.
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), std::count(original.begin(), original.end(), '\n'))
            << name;
        EXPECT_EQ(saved.find("\r\n") != std::string::npos, original.find("\r\n") != std::string::npos) << name;

        for (const char* sheet : kStyleSheets) {
            Document style;
            style.load(fixture(sheet));
            // Word lists are compared instead of bytes, so the two writers may differ in line
            // breaks and markup layout but not in the text a reader sees.
            EXPECT_EQ(xmlcompare::visibleWords(doc.transformNode(style)),
                xmlcompare::visibleWords(xmlcompare::xsltprocOutput(fixture(name), fixture(sheet))))
                << name << " with " << sheet;
        }
    }
}
