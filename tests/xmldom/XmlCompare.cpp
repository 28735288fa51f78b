/*
 * Computes reference results with libxml2 and libxslt directly, outside xmldom, for tests to
 * compare against: the canonical form of a text, what a style sheet yields for a file, and the
 * words a page shows. Each libxml call parses and frees its own documents within one call, so no
 * state is shared. rewriteEveryValue only touches an xmldom tree, setting each value so it must be
 * written again.
 */
#include "xmldom/XmlCompare.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <fstream>
#include <iterator>
#include <utility>

namespace xmlcompare {

std::string readFile(const std::string& path)
{
    // Binary mode keeps CR LF bytes intact so line breaks can be counted; a file that cannot be
    // opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string canonical(const std::string& text)
{
    // NONET stops network fetches, NOENT replaces entity references with their text, and DTDATTR
    // adds DTD default attributes; errors stay silent because broken input returns the note
    // instead.
    xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr,
        XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return "(not well-formed)";
    xmlChar* bytes = nullptr;
    // A null node set means the whole document, and the 1 keeps comments; a negative size means
    // the dump failed.
    const int size = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 1, &bytes);
    std::string form = size >= 0 ? std::string(reinterpret_cast<const char*>(bytes), std::size_t(size)) : "(failed)";
    xmlFree(bytes);
    xmlFreeDoc(doc);
    return form;
}

std::string xsltprocOutput(const std::string& document, const std::string& styleSheet)
{
    xsltStylesheetPtr style = xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(styleSheet.c_str()));
    xmlDocPtr doc = xmlReadFile(document.c_str(), nullptr, XSLT_PARSE_OPTIONS);
    // The transform runs only when both files parsed; otherwise the text stays "(failed)".
    xmlDocPtr result = style && doc ? xsltApplyStylesheet(style, doc, nullptr) : nullptr;
    std::string text = "(failed)";
    xmlChar* bytes = nullptr;
    int size = 0;
    if (result && xsltSaveResultToString(&bytes, &size, result, style) == 0)
        text.assign(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? std::size_t(size) : 0);
    xmlFree(bytes);
    xmlFreeDoc(result);
    xmlFreeDoc(doc);
    xsltFreeStylesheet(style);
    return text;
}

std::vector<std::string> visibleWords(const std::string& page)
{
    std::vector<std::string> words;
    std::string word;
    bool inTag = false;
    for (char c : page) {
        // inTag is read before '<' or '>' updates it, so both brackets split. For example,
        // "<b>a</b> c" yields "a" and "c". Entities are not decoded, so "&amp;" stays part of a
        // word.
        const bool splits = inTag || c == '<' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        if (!splits)
            word += c;
        else if (!word.empty())
            words.push_back(std::exchange(word, {}));
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

void rewriteEveryValue(const xmldom::Node& node)
{
    // Attributes come first, then each child is recursed into, so the whole subtree is covered;
    // comments and processing instructions keep their values untouched.
    for (xmldom::Node a : node.attributes())
        a.setNodeValue(a.nodeValue());
    for (xmldom::Node c : node.childNodes()) {
        if (c.nodeType() == xmldom::NodeType::Text || c.nodeType() == xmldom::NodeType::CDataSection)
            c.setNodeValue(c.nodeValue());
        rewriteEveryValue(c);
    }
}

} // namespace xmlcompare
