#include "platform/xmldom/XmlDom.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using xmldom::Document;
using xmldom::DomError;
using xmldom::Node;
using xmldom::NodeType;

namespace {

std::vector<std::string> childNames(const Node& node)
{
    std::vector<std::string> names;
    for (const Node& c : node.childNodes())
        names.push_back(c.nodeName());
    return names;
}

} // namespace

TEST(XmlDom, LoadingDropsOnlyWhitespaceBetweenElements)
{
    Document doc;
    doc.loadXML("<?xml version=\"1.0\"?>\n<r>\n  <a> x </a>\n  <b><![CDATA[  ]]></b>\n"
                "  <p xml:space=\"preserve\"> <i/> </p>\n  <!-- c -->\n</r>\n");
    const Node r = doc.documentElement();
    EXPECT_EQ(childNames(r), (std::vector<std::string> { "a", "b", "p", "#comment" }));
    const auto children = r.childNodes();
    EXPECT_EQ(children[0].childNodes().at(0).nodeValue(), " x ");
    EXPECT_EQ(children[1].childNodes().at(0).nodeType(), NodeType::CDataSection);
    EXPECT_EQ(childNames(children[2]), (std::vector<std::string> { "#text", "i", "#text" }));
    EXPECT_FALSE(doc.modified());
}

TEST(XmlDom, AParseErrorNamesLineAndColumnAndKeepsTheContent)
{
    Document doc;
    doc.loadXML("<kept/>");
    try {
        doc.loadXML("<r>\n  <a></b>\n</r>");
        FAIL() << "no error";
    } catch (const DomError& e) {
        EXPECT_NE(std::string(e.what()).find("Line 2, column"), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc.documentElement().nodeName(), "kept");
    for (const char* bad : { "", "just text", "<a/><b/>", "<a>&undefined;</a>" })
        EXPECT_THROW(doc.loadXML(bad), DomError) << bad;
}

TEST(XmlDom, OutsideFilesAreNeverRead)
{
    testsupport::TempDir dir;
    dir.write("secret.txt", "SECRET");
    dir.write("defaults.dtd", "<!ATTLIST r leaked CDATA \"SECRET\">");
    const std::string secret = dir.file("secret.txt");
    const char* const documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://%s\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"%s\">]><r a=\"1\">&x;</r>",
        "<!DOCTYPE r SYSTEM \"defaults.dtd\"><r/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"%s\"> %p;]><r/>",
    };
    for (const char* pattern : documents) {
        std::string text = pattern;
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, secret);
        dir.write("doc.xml", text);
        Document doc;
        try {
            doc.load(dir.file("doc.xml"));
        } catch (const DomError&) {
            continue; // refusing the document is as good as not reading the file
        }
        EXPECT_EQ(doc.xml().find("SECRET"), std::string::npos) << text;
        EXPECT_EQ(doc.documentElement().getAttribute("leaked"), "") << text;
    }
}

TEST(XmlDom, EntityExpansionBombsFailWithAMessage)
{
    std::string bomb = "<!DOCTYPE r [<!ENTITY a0 \"lollollollollollollollollollol\">";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><r>&a9;</r>";
    Document doc;
    try {
        doc.loadXML(bomb);
        EXPECT_LT(doc.xml().size(), bomb.size() * 2); // kept as references, never expanded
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
    EXPECT_EQ(a.xml(), "<a>one2</a>");
    EXPECT_EQ(a.childNodes().at(1), added);

    Node cdata = a.insertBefore(doc.createCDATASection("x]]>y"), added);
    EXPECT_EQ(childNames(a), (std::vector<std::string> { "#text", "#cdata-section", "#text" }));
    Document again;
    again.loadXML(doc.xml());
    EXPECT_EQ(again.documentElement().childNodes().at(0).xml(), a.xml());
    EXPECT_EQ(cdata.parentNode(), a);
    EXPECT_TRUE(doc.modified());
}

TEST(XmlDom, ANodeCannotGoInsideItselfOrUnderText)
{
    Document doc;
    doc.loadXML("<r><a><b/></a><t>text</t></r>");
    Node a = doc.documentElement().childNodes().at(0);
    Node b = a.childNodes().at(0);
    EXPECT_THROW(b.appendChild(a), DomError);
    EXPECT_THROW(a.appendChild(a), DomError);
    Node text = doc.documentElement().childNodes().at(1).childNodes().at(0);
    EXPECT_THROW(text.appendChild(doc.createElement("x")), DomError);
    EXPECT_EQ(doc.documentElement().xml(), "<r><a><b/></a><t>text</t></r>");
}

TEST(XmlDom, NodesFromAnotherDocumentAreCopiedIn)
{
    Document doc, scratch;
    doc.loadXML("<r><old k=\"v\">x</old><z/></r>");
    scratch.loadXML("<new k=\"v\">x</new>");
    Node r = doc.documentElement();
    Node old = r.childNodes().at(0);
    Node put = r.replaceChild(scratch.documentElement(), old);
    scratch.loadXML("<other/>"); // the copy does not depend on the scratch document
    EXPECT_EQ(r.xml(), "<r><new k=\"v\">x</new><z/></r>");
    EXPECT_EQ(put.parentNode(), r);
    EXPECT_TRUE(old.parentNode().isNull());
    EXPECT_EQ(old.nodeName(), "old"); // a removed node stays readable
}

TEST(XmlDom, AttributesKeepTheirPlaceWhenSetAndRefuseBadNames)
{
    Document doc;
    doc.loadXML("<r a=\"1\" b=\"2\"/>");
    Node r = doc.documentElement();
    r.setAttribute("a", "x & <y>");
    r.setAttribute("c", "3");
    std::vector<std::string> names;
    for (const Node& a : r.attributes())
        names.push_back(a.nodeName() + "=" + a.nodeValue());
    EXPECT_EQ(names, (std::vector<std::string> { "a=x & <y>", "b=2", "c=3" }));
    EXPECT_EQ(r.xml(), "<r a=\"x &amp; &lt;y&gt;\" b=\"2\" c=\"3\"/>");
    for (const char* bad : { "", "1a", "a b", "a=\"x\"" })
        EXPECT_THROW(r.setAttribute(bad, "v"), DomError) << bad;
    EXPECT_THROW(doc.createElement("no good"), DomError);
    r.attributes().at(1).setNodeValue("two");
    r.removeAttribute("a");
    EXPECT_EQ(r.xml(), "<r b=\"two\" c=\"3\"/>");
}

TEST(XmlDom, CloneIsDeepAndDetached)
{
    Document doc;
    doc.loadXML("<r><a k=\"v\"><b>t</b></a></r>");
    Node a = doc.documentElement().childNodes().at(0);
    Node copy = a.cloneNode(true);
    EXPECT_TRUE(copy.parentNode().isNull());
    EXPECT_EQ(copy.xml(), a.xml());
    EXPECT_EQ(a.cloneNode(false).xml(), "<a k=\"v\"/>");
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
    EXPECT_EQ(doc.transformNode(style), "<ul>\n<li>one </li>\n<li>two </li>\n</ul>\n");

    const std::string written = dir.file("written.txt");
    style.loadXML("<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:template match=\"/\"><xsl:document href=\""
        + written + "\">x</xsl:document></xsl:template></xsl:stylesheet>");
    EXPECT_THROW(doc.transformNode(style), DomError);
    EXPECT_FALSE(std::filesystem::exists(written));

    style.loadXML("<notxsl/>");
    EXPECT_THROW(doc.transformNode(style), DomError);
    style.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template></xsl:stylesheet>");
    EXPECT_THROW(doc.transformNode(style), DomError);
}
