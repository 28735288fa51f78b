#include "platform/codecs/Bmp.h"

#include <cstring>

namespace codecs {

RasterImage decodeIco(Bytes file)
{
    auto le16 = [&](std::size_t at) { return std::uint32_t(file[at] | (file[at + 1] << 8)); };
    auto le32 = [&](std::size_t at) { return le16(at) | (le16(at + 2) << 16); };
    if (file.size() < 6 || le16(0) != 0 || (le16(2) != 1 && le16(2) != 2))
        throw CodecError("Not an icon file");
    const std::uint32_t count = le16(4);
    if (count == 0 || 6 + 16 * std::size_t(count) > file.size())
        throw CodecError("Damaged icon file: the directory is truncated");
    // The largest image, and among those the one with the deepest colour.
    std::size_t best = 0;
    long long bestScore = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + 16 * std::size_t(i);
        const int w = file[e] ? file[e] : 256;
        const int h = file[e + 1] ? file[e + 1] : 256;
        const long long score = ((static_cast<long long>(w) * h) << 8) + (le16(e + 6) & 0xFF);
        if (score > bestScore) {
            bestScore = score;
            best = e;
        }
    }
    const std::uint32_t size = le32(best + 8);
    const std::uint32_t offset = le32(best + 12);
    if (offset >= file.size() || size > file.size() - offset)
        throw CodecError("Damaged icon file: an image lies outside the file");
    const Bytes image = file.subspan(offset, size);
    static const std::uint8_t pngSignature[4] = { 0x89, 'P', 'N', 'G' };
    if (image.size() >= 4 && std::memcmp(image.data(), pngSignature, 4) == 0)
        return decodePng(image);
    return decodeDib(image, 0, 0, true);
}

} // namespace codecs
