#pragma once
// The decoders the fuzzers drive, by name.
#include "platform/codecs/Codecs.h"

#include <cstring>

namespace fuzzcodecs {

using Decoder = codecs::RasterImage (*)(codecs::Bytes);

inline Decoder decoderNamed(const char* name)
{
    if (!std::strcmp(name, "png"))
        return codecs::decodePng;
    if (!std::strcmp(name, "jpeg"))
        return codecs::decodeJpeg;
    if (!std::strcmp(name, "gif"))
        return codecs::decodeGif;
    if (!std::strcmp(name, "bmp"))
        return codecs::decodeBmp;
    if (!std::strcmp(name, "ico"))
        return codecs::decodeIco;
    return nullptr;
}

// Decodes the bytes; a CodecError is the expected answer to bad input, and
// anything else (a crash, a sanitizer report, another exception) is a finding.
inline void decodeOnce(Decoder decode, const std::uint8_t* data, std::size_t size)
{
    try {
        const codecs::RasterImage image = decode({ data, size });
        if (image.bgr.size() != std::size_t(image.width) * image.height * 3)
            __builtin_trap();
        if (!image.alpha.empty() && image.alpha.size() != std::size_t(image.width) * image.height)
            __builtin_trap();
    } catch (const codecs::CodecError&) {
    }
}

} // namespace fuzzcodecs
