// Feeds arbitrary bytes to the XML loader as an outside file would come, then
// walks, copies, edits and writes out what it made of them.
#include "platform/xmldom/XmlDom.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every node's name, value and attributes, in document order: what a tree
// holds, apart from how its namespaces are declared (libxml2 writes a
// namespace name with a line break in it as it is, so it reads back as a blank).
std::string walk(const xmldom::Node& root)
{
    std::string seen;
    std::vector<xmldom::Node> open { root };
    while (!open.empty()) {
        const xmldom::Node node = open.back();
        open.pop_back();
        seen += node.nodeName() + "=" + node.nodeValue() + "(";
        for (const xmldom::Node& a : node.attributes())
            seen += a.nodeName() + "=" + a.nodeValue() + " ";
        seen += ")\n";
        const std::vector<xmldom::Node> children = node.childNodes();
        for (auto c = children.rbegin(); c != children.rend(); ++c) {
            if (c->parentNode() != node)
                std::abort();
            open.push_back(*c);
        }
    }
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    xmldom::Document doc;
    try {
        doc.loadXML(text);
    } catch (const xmldom::DomError&) {
        return 0;
    }
    xmldom::Node root = doc.documentElement();
    if (root.isNull())
        std::abort(); // a document that loads has an element
    if (doc.xml() != text)
        std::abort(); // unedited, it is the text it came from
    const std::string markup = root.xml();
    xmldom::Node copy = root.cloneNode(true);
    if (copy.xml() != markup)
        std::abort();
    // Edited, what is written loads again as the same tree.
    root.appendChild(copy);
    xmldom::Document again;
    again.loadXML(doc.xml());
    if (walk(again.documentElement()) != walk(root))
        std::abort();
    return 0;
}
