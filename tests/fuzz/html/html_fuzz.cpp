// Feeds arbitrary bytes to the HTML scanners, the colour texts and the zip-block
// routines: the first part as a page, the rest as a zipper or an attribute name.
#include "base/vopStrings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace vopStrings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size ? data[0] % (size + 1) : 0;
    const std::string_view page = all.substr(0, cut), other = all.substr(cut);

    (void)ListTagAttributes(all, "href");
    (void)ListTagAttributes(page, other.substr(0, 8));
    (void)TagAttribute(other.substr(0, 8), page);
    (void)FirstTagName(all);
    // Only tag names change, byte for byte.
    if (UpperTagNames(all).size() != size || LowerTagNames(all).size() != size)
        std::abort();

    const TColor colour = WebColorToColor(all);
    if (colour != 0 && !SameText(ColorToWebColor(colour), all))
        std::abort();
    (void)NamePart(all);
    (void)ValuePart(all);

    const std::string blocks = ExtractZipBlocks(all);
    if (blocks.size() > size + size) // every block is text of the input and a line break
        std::abort();
    (void)MergeZipBlocks(page, other);
    (void)MergeZipBlocks(all, blocks);
    (void)NextZipTag(all);
    return 0;
}
