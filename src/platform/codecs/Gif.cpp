#include "platform/codecs/Codecs.h"

#include "platform/codecs/ColourMap.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>

namespace codecs {

namespace {

struct Reader {
    Bytes file;
    std::size_t position = 0;
};

int readBytes(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* r = static_cast<Reader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(length, 0)), r->file.size() - r->position);
    std::memcpy(buffer, r->file.data() + r->position, n);
    r->position += n;
    return int(n);
}

int writeBytes(GifFileType* gif, const GifByteType* buffer, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), buffer, buffer + length);
    return length;
}

struct DecoderGuard {
    GifFileType* gif;
    ~DecoderGuard()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

struct MapGuard {
    ColorMapObject* map;
    ~MapGuard() { GifFreeMapObject(map); }
};

[[noreturn]] void damaged(int error)
{
    const char* text = GifErrorString(error);
    throw CodecError(std::string("Damaged GIF file: ") + (text ? text : "unknown error"));
}

PixelFormat formatOfMap(const ColorMapObject* map)
{
    if (map->BitsPerPixel <= 1)
        return PixelFormat::Bits1;
    return map->BitsPerPixel <= 4 ? PixelFormat::Bits4 : PixelFormat::Bits8;
}

// The first frame's pixels, row by row in file order (interlaced or not).
void readFrame(GifFileType* gif, const ColorMapObject* map, RasterImage& canvas)
{
    const GifImageDesc& d = gif->Image;
    std::vector<GifByteType> line(std::size_t(d.Width));
    std::vector<int> order;
    if (d.Interlace) {
        static const int start[4] = { 0, 4, 2, 1 };
        static const int step[4] = { 8, 8, 4, 2 };
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < d.Height; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < d.Height; ++y)
            order.push_back(y);
    }
    for (int y : order) {
        if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR)
            damaged(gif->Error);
        const int cy = d.Top + y;
        if (cy < 0 || cy >= canvas.height)
            continue;
        for (int x = 0; x < d.Width; ++x) {
            const int cx = d.Left + x;
            if (cx >= canvas.width)
                break;
            // An index past the colour table shows its first colour.
            const GifColorType c = map->Colors[line[x] < map->ColorCount ? line[x] : 0];
            std::uint8_t* p = &canvas.bgr[(std::size_t(cy) * canvas.width + cx) * 3];
            p[0] = c.Blue;
            p[1] = c.Green;
            p[2] = c.Red;
        }
    }
}

} // namespace

RasterImage decodeGif(Bytes file)
{
    if (file.size() < 6 || std::memcmp(file.data(), "GIF", 3) != 0)
        throw CodecError("Not a GIF file");
    Reader reader { file };
    int error = 0;
    DecoderGuard guard { DGifOpen(&reader, readBytes, &error) };
    GifFileType* gif = guard.gif;
    if (!gif)
        damaged(error);
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            damaged(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            throw CodecError("Damaged GIF file: it holds no image");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                damaged(gif->Error);
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    damaged(gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            damaged(gif->Error);
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount < 1)
            throw CodecError("Damaged GIF file: no colour table");
        RasterImage canvas;
        canvas.width = gif->SWidth > 0 ? gif->SWidth : d.Left + d.Width;
        canvas.height = gif->SHeight > 0 ? gif->SHeight : d.Top + d.Height;
        if (d.Width <= 0 || d.Height <= 0 || canvas.width <= 0 || canvas.height <= 0)
            throw CodecError("Damaged GIF file: empty image");
        if (std::int64_t(canvas.width) * canvas.height > maxDecodedPixels
            || std::int64_t(d.Width) * d.Height > maxDecodedPixels)
            throw CodecError("GIF image too large");
        canvas.format = formatOfMap(map);
        canvas.bgr.resize(std::size_t(canvas.width) * canvas.height * 3);
        // Where the first frame leaves the screen uncovered it shows the background colour.
        if (gif->SColorMap && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
            const GifColorType bg = gif->SColorMap->Colors[gif->SBackGroundColor];
            for (std::size_t i = 0; i < canvas.bgr.size(); i += 3) {
                canvas.bgr[i] = bg.Blue;
                canvas.bgr[i + 1] = bg.Green;
                canvas.bgr[i + 2] = bg.Red;
            }
        }
        readFrame(gif, map, canvas);
        return canvas;
    }
}

std::vector<std::uint8_t> encodeGif(const BgrView& view, bool transparentBottomLeft)
{
    if (view.width <= 0 || view.height <= 0)
        throw CodecError("An empty picture cannot be saved");
    if (view.width > 65535 || view.height > 65535)
        throw CodecError("The picture is too large for a GIF file");
    const IndexedImage indexed = reduceColours(view, 256);
    int bits = 1;
    while ((1 << bits) < int(indexed.palette.size()))
        ++bits;
    MapGuard map { GifMakeMapObject(1 << bits, nullptr) };
    if (!map.map)
        throw CodecError("Cannot write GIF: out of memory");
    for (int i = 0; i < map.map->ColorCount; ++i) {
        GifColorType c { 0, 0, 0 };
        if (i < int(indexed.palette.size()))
            c = { indexed.palette[i][2], indexed.palette[i][1], indexed.palette[i][0] };
        map.map->Colors[i] = c;
    }
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeBytes, &error);
    if (!gif)
        throw CodecError(std::string("Cannot write GIF: ") + GifErrorString(error));
    EGifSetGifVersion(gif, transparentBottomLeft);
    bool ok = EGifPutScreenDesc(gif, view.width, view.height, bits, 0, map.map) != GIF_ERROR;
    if (ok && transparentBottomLeft) {
        GraphicsControlBlock gcb;
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = indexed.indices[std::size_t(view.height - 1) * view.width];
        GifByteType extension[4];
        EGifGCBToExtension(&gcb, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, view.width, view.height, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < view.height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(&indexed.indices[std::size_t(y) * view.width]), view.width)
            != GIF_ERROR;
    if (!ok)
        error = gif->Error;
    int closeError = 0;
    if (EGifCloseFile(gif, &closeError) == GIF_ERROR && ok) {
        ok = false;
        error = closeError;
    }
    if (!ok)
        throw CodecError(std::string("Cannot write GIF: ") + GifErrorString(error));
    return out;
}

} // namespace codecs
