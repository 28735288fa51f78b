// Feeds arbitrary bytes to the XML loader as an outside file would come, then
// walks, copies and writes out what it made of them.
#include "platform/xmldom/XmlDom.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void walk(const xmldom::Node& root)
{
    std::vector<xmldom::Node> open { root };
    while (!open.empty()) {
        const xmldom::Node node = open.back();
        open.pop_back();
        (void)node.nodeName();
        (void)node.nodeValue();
        for (const xmldom::Node& a : node.attributes())
            (void)(a.nodeName() + a.nodeValue());
        for (const xmldom::Node& c : node.childNodes()) {
            if (c.parentNode() != node)
                std::abort();
            open.push_back(c);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    xmldom::Document doc;
    try {
        doc.loadXML(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const xmldom::DomError&) {
        return 0;
    }
    const xmldom::Node root = doc.documentElement();
    if (root.isNull())
        std::abort(); // a document that loads has an element
    walk(root);
    const std::string markup = root.xml();
    xmldom::Node copy = root.cloneNode(true);
    if (copy.xml() != markup)
        std::abort();
    (void)doc.xml();
    return 0;
}
