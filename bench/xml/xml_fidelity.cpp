// Opens, saves and transforms real XML files as the XML editor does and
// compares the results with independent tools: unedited, Save As writes the
// file's own bytes; with every value written anew, the file is canonically
// equal to the original (the form xmllint --c14n writes); and every style
// sheet given shows the words xsltproc's page shows.
// Run: build/bench/xml_fidelity [--xsl STYLE.xsl]... FILE_OR_FOLDER...
// (folders are searched for .xml, .svg, .rss, .atom, .xhtml and .xsl files).
#include "platform/xmldom/XmlDom.h"
#include "xmldom/XmlCompare.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kExtensions { ".xml", ".svg", ".rss", ".atom", ".xhtml", ".xsl" };

struct Tally {
    int files = 0, refused = 0, bytesDiffer = 0, canonicalDiffer = 0, linesDiffer = 0, transforms = 0, wordsDiffer = 0;
};

std::vector<std::string> filesIn(const std::vector<std::string>& places)
{
    std::vector<std::string> files;
    for (const std::string& place : places) {
        if (!fs::is_directory(place)) {
            files.push_back(place);
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(place))
            if (entry.is_regular_file() && kExtensions.contains(entry.path().extension().string()))
                files.push_back(entry.path().string());
    }
    return files;
}

void check(const std::string& file, const std::vector<std::string>& styleSheets, Tally& tally)
{
    ++tally.files;
    const std::string original = xmlcompare::readFile(file);
    xmldom::Document doc;
    try {
        doc.load(file);
    } catch (const xmldom::DomError& e) {
        ++tally.refused;
        std::printf("refused    %s: %s\n", file.c_str(), e.what());
        return;
    }
    if (doc.xml() != original) {
        ++tally.bytesDiffer;
        std::printf("bytes      %s\n", file.c_str());
    }
    for (const std::string& sheet : styleSheets) {
        ++tally.transforms;
        xmldom::Document style;
        std::string page;
        try {
            style.load(sheet);
            page = doc.transformNode(style);
        } catch (const xmldom::DomError& e) {
            page = e.what();
        }
        if (xmlcompare::visibleWords(page) != xmlcompare::visibleWords(xmlcompare::xsltprocOutput(file, sheet))) {
            ++tally.wordsDiffer;
            std::printf("words      %s with %s\n", file.c_str(), sheet.c_str());
        }
    }
    xmlcompare::rewriteEveryValue(doc.documentElement());
    const std::string saved = doc.xml();
    if (xmlcompare::canonical(saved) != xmlcompare::canonical(original)) {
        ++tally.canonicalDiffer;
        std::printf("c14n       %s\n", file.c_str());
    }
    // Not a fault, but the layout was not kept (a file in another encoding).
    if (std::count(saved.begin(), saved.end(), '\n') != std::count(original.begin(), original.end(), '\n')) {
        ++tally.linesDiffer;
        std::printf("lines      %s\n", file.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> places, styleSheets;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--xsl" && i + 1 < argc)
            styleSheets.push_back(argv[++i]);
        else
            places.push_back(arg);
    }
    if (places.empty()) {
        std::fprintf(stderr, "usage: xml_fidelity [--xsl STYLE.xsl]... FILE_OR_FOLDER...\n");
        return 2;
    }
    Tally tally;
    for (const std::string& file : filesIn(places))
        check(file, styleSheets, tally);
    std::printf("%d files (%d refused as not well-formed): %d not byte-equal unedited, %d not canonically equal "
                "after Save As (%d with other line counts); %d transforms, %d with other words than xsltproc's\n",
        tally.files, tally.refused, tally.bytesDiffer, tally.canonicalDiffer, tally.linesDiffer, tally.transforms,
        tally.wordsDiffer);
    return tally.bytesDiffer + tally.canonicalDiffer + tally.wordsDiffer == 0 ? 0 : 1;
}
