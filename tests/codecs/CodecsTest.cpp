#include "platform/codecs/Codecs.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

using namespace codecs;

namespace {

// A picture as packed blue-green-red rows with its view.
struct Picture {
    int width, height;
    std::vector<std::uint8_t> bgr;
    BgrView view() const { return { width, height, bgr.data(), std::size_t(width) * 3 }; }
};

// `colours` distinct colours spread over the picture (0: every pixel random).
Picture makePicture(int w, int h, int colours, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::vector<std::array<std::uint8_t, 3>> palette(std::max(colours, 1));
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = { std::uint8_t(37 * i + random() % 7), std::uint8_t(91 * i), std::uint8_t(255 - 13 * i) };
    Picture p { w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3) };
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        if (colours == 0) {
            for (int c = 0; c < 3; ++c)
                p.bgr[3 * i + c] = std::uint8_t(random());
        } else {
            std::memcpy(&p.bgr[3 * i], palette[i % palette.size()].data(), 3);
        }
    }
    return p;
}

RasterImage decodeBytes(RasterImage (*decode)(Bytes), const std::vector<std::uint8_t>& bytes)
{
    return decode({ bytes.data(), bytes.size() });
}

double meanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

} // namespace

TEST(Codecs, LosslessRoundTrips)
{
    const struct {
        const char* what;
        std::vector<std::uint8_t> (*encode)(const Picture&);
        RasterImage (*decode)(Bytes);
        int colours;
        PixelFormat format;
    } cases[] = {
        { "png", [](const Picture& p) { return encodePng(p.view()); }, decodePng, 0, PixelFormat::Bits24 },
        { "bmp 24", [](const Picture& p) { return encodeBmp(p.view(), PixelFormat::Bits24); }, decodeBmp, 0,
            PixelFormat::Bits24 },
        { "bmp 32", [](const Picture& p) { return encodeBmp(p.view(), PixelFormat::Bits32); }, decodeBmp, 0,
            PixelFormat::Bits32 },
        { "bmp 8", [](const Picture& p) { return encodeBmp(p.view(), PixelFormat::Bits8); }, decodeBmp, 256,
            PixelFormat::Bits8 },
        { "bmp 4", [](const Picture& p) { return encodeBmp(p.view(), PixelFormat::Bits4); }, decodeBmp, 16,
            PixelFormat::Bits4 },
        { "bmp 1", [](const Picture& p) { return encodeBmp(p.view(), PixelFormat::Bits1); }, decodeBmp, 2,
            PixelFormat::Bits1 },
        { "gif", [](const Picture& p) { return encodeGif(p.view(), false); }, decodeGif, 256, PixelFormat::Bits8 },
        { "gif 3 colours", [](const Picture& p) { return encodeGif(p.view(), false); }, decodeGif, 3,
            PixelFormat::Bits4 },
    };
    for (const auto& c : cases) {
        // Odd sizes exercise the row padding of the bitmap formats.
        const Picture picture = makePicture(37, 19, c.colours);
        const RasterImage back = decodeBytes(c.decode, c.encode(picture));
        EXPECT_EQ(back.width, 37) << c.what;
        EXPECT_EQ(back.height, 19) << c.what;
        EXPECT_EQ(back.bgr, picture.bgr) << c.what;
        EXPECT_EQ(back.format, c.format) << c.what;
        EXPECT_TRUE(back.alpha.empty()) << c.what;
    }
}

TEST(Codecs, SixteenBitBitmapsKeepFiveBitsAChannel)
{
    const Picture picture = makePicture(9, 5, 0);
    const RasterImage back = decodeBytes(decodeBmp, encodeBmp(picture.view(), PixelFormat::Bits16));
    ASSERT_EQ(back.bgr.size(), picture.bgr.size());
    for (std::size_t i = 0; i < back.bgr.size(); ++i)
        EXPECT_EQ(back.bgr[i], (picture.bgr[i] >> 3) * 255 / 31) << i;
    EXPECT_EQ(back.format, PixelFormat::Bits16);
}

TEST(Codecs, LossyRoundTripsStayClose)
{
    // A smooth picture: what JPEG and the colour reduction of GIF handle well.
    Picture smooth { 64, 48, std::vector<std::uint8_t>(64 * 48 * 3) };
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &smooth.bgr[(y * 64 + x) * 3];
            p[0] = std::uint8_t(4 * x);
            p[1] = std::uint8_t(5 * y);
            p[2] = std::uint8_t(2 * x + 2 * y);
        }
    const RasterImage jpeg = decodeBytes(decodeJpeg, encodeJpeg(smooth.view(), 60));
    EXPECT_EQ(jpeg.width, 64);
    EXPECT_LT(meanDifference(jpeg.bgr, smooth.bgr), 4.0);
    const RasterImage gif = decodeBytes(decodeGif, encodeGif(smooth.view(), false));
    EXPECT_LT(meanDifference(gif.bgr, smooth.bgr), 4.0);
    const RasterImage bmp8 = decodeBytes(decodeBmp, encodeBmp(smooth.view(), PixelFormat::Bits8));
    EXPECT_LT(meanDifference(bmp8.bgr, smooth.bgr), 4.0);
}

TEST(Codecs, TransparentGifMarksTheBottomLeftColour)
{
    Picture p = makePicture(6, 4, 5);
    const std::uint8_t* bottomLeft = &p.bgr[3 * 6 * 3];
    for (bool transparent : { false, true }) {
        const std::vector<std::uint8_t> gif = encodeGif(p.view(), transparent);
        EXPECT_EQ(std::memcmp(gif.data(), transparent ? "GIF89a" : "GIF87a", 6), 0);
        // Graphic control extension: 21 F9 04, flags (bit 0: transparent), delay, index.
        const std::uint8_t gce[] = { 0x21, 0xF9, 0x04 };
        const auto at = std::search(gif.begin(), gif.end(), std::begin(gce), std::end(gce));
        ASSERT_EQ(at != gif.end(), transparent);
        if (!transparent)
            continue;
        EXPECT_EQ(at[3] & 1, 1);
        const int index = at[6];
        // The global colour table starts after the 13-byte screen descriptor, red first.
        const std::uint8_t* entry = gif.data() + 13 + 3 * index;
        EXPECT_EQ(entry[0], bottomLeft[2]);
        EXPECT_EQ(entry[1], bottomLeft[1]);
        EXPECT_EQ(entry[2], bottomLeft[0]);
    }
}

TEST(Codecs, DamagedFilesFailWithAMessage)
{
    const Picture picture = makePicture(20, 10, 0);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        RasterImage (*decode)(Bytes);
    } files[] = {
        { "png", encodePng(picture.view()), decodePng },
        { "jpeg", encodeJpeg(picture.view(), 60), decodeJpeg },
        { "gif", encodeGif(picture.view(), false), decodeGif },
        { "bmp", encodeBmp(picture.view(), PixelFormat::Bits24), decodeBmp },
        { "bmp 4", encodeBmp(picture.view(), PixelFormat::Bits4), decodeBmp },
    };
    for (const auto& f : files) {
        for (std::size_t keep :
            { std::size_t(0), std::size_t(5), std::size_t(30), f.bytes.size() / 2, f.bytes.size() - 20 }) {
            const std::vector<std::uint8_t> cut(f.bytes.begin(), f.bytes.begin() + keep);
            try {
                decodeBytes(f.decode, cut);
                ADD_FAILURE() << f.what << " cut to " << keep << " decoded";
            } catch (const CodecError& e) {
                EXPECT_GT(std::strlen(e.what()), 5u) << f.what;
            }
        }
    }
    // A bitmap header that promises more than the file holds.
    std::vector<std::uint8_t> huge = encodeBmp(picture.view(), PixelFormat::Bits24);
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    EXPECT_THROW(decodeBytes(decodeBmp, huge), CodecError);
    EXPECT_THROW(decodeBytes(decodeIco, huge), CodecError);
}

TEST(Codecs, HandMadeBitmapVariants)
{
    auto header = [](int w, int h, int bits, int compression, int extra) {
        std::vector<std::uint8_t> b(54 + extra, 0);
        b[0] = 'B';
        b[1] = 'M';
        b[14] = 40;
        std::memcpy(&b[18], &w, 4);
        std::memcpy(&b[22], &h, 4);
        b[26] = 1;
        b[28] = std::uint8_t(bits);
        b[30] = std::uint8_t(compression);
        return b;
    };
    {
        // Top-down 24 bits, 1 × 2: the first row in the file is the top.
        std::vector<std::uint8_t> b = header(1, -2, 24, 0, 8);
        const std::uint8_t pixels[] = { 1, 2, 3, 0, 4, 5, 6, 0 };
        std::memcpy(&b[54], pixels, 8);
        const RasterImage r = decodeBmp(b);
        EXPECT_EQ(r.bgr, (std::vector<std::uint8_t> { 1, 2, 3, 4, 5, 6 }));
    }
    {
        // 16 bits with 5-6-5 masks after the header.
        std::vector<std::uint8_t> b = header(2, 1, 16, 3, 12 + 4);
        const std::uint32_t masks[3] = { 0xF800, 0x07E0, 0x001F };
        std::memcpy(&b[54], masks, 12);
        const std::uint8_t pixels[] = { 0x00, 0xF8, 0xE0, 0x07 }; // pure red, pure green
        std::memcpy(&b[66], pixels, 4);
        const RasterImage r = decodeBmp(b);
        EXPECT_EQ(r.bgr, (std::vector<std::uint8_t> { 0, 0, 255, 0, 255, 0 }));
    }
    {
        // RLE8, 3 × 2: bottom row a run of three index 1, then top row a literal 0 1 0.
        std::vector<std::uint8_t> b = header(3, 2, 8, 1, 8 + 14);
        b[46] = 2; // two colours
        const std::uint8_t table[] = { 10, 20, 30, 0, 40, 50, 60, 0 };
        std::memcpy(&b[54], table, 8);
        const std::uint8_t codes[] = { 3, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 1 };
        std::memcpy(&b[62], codes, sizeof codes);
        const RasterImage r = decodeBmp(b);
        EXPECT_EQ(r.bgr,
            (std::vector<std::uint8_t> { 10, 20, 30, 40, 50, 60, 10, 20, 30, 40, 50, 60, 40, 50, 60, 40, 50, 60 }));
    }
}

TEST(Codecs, IconsWithAMaskOrAPngInside)
{
    auto icon = [](const std::vector<std::uint8_t>& image, int w, int h) {
        std::vector<std::uint8_t> f = { 0, 0, 1, 0, 1, 0, std::uint8_t(w), std::uint8_t(h), 0, 0, 1, 0, 24, 0 };
        const std::uint32_t size = std::uint32_t(image.size()), offset = 22;
        f.insert(
            f.end(), reinterpret_cast<const std::uint8_t*>(&size), reinterpret_cast<const std::uint8_t*>(&size) + 4);
        f.insert(f.end(), reinterpret_cast<const std::uint8_t*>(&offset),
            reinterpret_cast<const std::uint8_t*>(&offset) + 4);
        f.insert(f.end(), image.begin(), image.end());
        return f;
    };
    // 24 bits, 2 × 1, with the AND mask making the second pixel transparent.
    std::vector<std::uint8_t> dib(40, 0);
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 24;
    const std::uint8_t rest[] = { 1, 2, 3, 4, 5, 6, 0, 0, 0x40, 0, 0, 0 };
    dib.insert(dib.end(), std::begin(rest), std::end(rest));
    const RasterImage masked = decodeIco(icon(dib, 2, 1));
    EXPECT_EQ(masked.bgr, (std::vector<std::uint8_t> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(masked.alpha, (std::vector<std::uint8_t> { 255, 0 }));
    EXPECT_EQ(masked.format, PixelFormat::Bits24);

    const Picture picture = makePicture(5, 4, 0);
    const RasterImage png = decodeIco(icon(encodePng(picture.view()), 5, 4));
    EXPECT_EQ(png.bgr, picture.bgr);
}

TEST(Codecs, InterlacedSixteenBitPngMatchesThePlainOne)
{
    auto read = [](const char* name) {
        std::ifstream in(std::string(CODECS_FIXTURES) + "/" + name, std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const RasterImage plain = decodeBytes(decodePng, read("deep-plain.png"));
    const RasterImage interlaced = decodeBytes(decodePng, read("deep-interlaced.png"));
    EXPECT_EQ(plain.width, 7);
    EXPECT_EQ(interlaced.bgr, plain.bgr);
    EXPECT_EQ(plain.format, PixelFormat::Other) << "48 bits a pixel";
}
