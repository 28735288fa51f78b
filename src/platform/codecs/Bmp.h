#pragma once
// The device-independent bitmap shared by bitmap and icon files.
#include "platform/codecs/Codecs.h"

namespace codecs {

// Decodes the bitmap whose header starts at headerAt. pixelsAt is where its
// pixels start, 0 when they follow the colour table. An icon's bitmap is
// twice its height (colours, then a one-bit transparency mask) and reports
// its transparency in `alpha`.
RasterImage decodeDib(Bytes file, std::size_t headerAt, std::size_t pixelsAt, bool icon);

} // namespace codecs
