#pragma once
// What independent tools make of a document, to compare the editor's own
// reading, writing and transforming with: the canonical form xmllint --c14n
// writes, the page xsltproc writes, the words a reader sees on a page.
#include "platform/xmldom/XmlDom.h"

#include <string>
#include <vector>

namespace xmlcompare {

std::string readFile(const std::string& path);
// The canonical form (comments kept, entities replaced); a note in
// parentheses when the text is not well-formed.
std::string canonical(const std::string& text);
// What xsltproc writes for the document and the style sheet.
std::string xsltprocOutput(const std::string& document, const std::string& styleSheet);
// The text outside tags, split at blanks.
std::vector<std::string> visibleWords(const std::string& page);
// Sets every text, CDATA section and attribute to the value it has: all are
// then written anew, inside elements that keep their place.
void rewriteEveryValue(const xmldom::Node& node);

} // namespace xmlcompare
