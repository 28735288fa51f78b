#pragma once
// The picture every effect works on: W × H pixels of three bytes each, in the
// order blue, green, red, row 0 at the top. Rows are packed without padding, so
// the whole picture is one run of 3·W·H bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

class QImage;

namespace images {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Bitmap24 {
public:
    Bitmap24() = default;
    // A picture of the given size, every pixel black.
    Bitmap24(int width, int height);
    // Adopts packed blue-green-red rows; `pixels` must hold 3·width·height bytes.
    Bitmap24(int width, int height, std::vector<std::uint8_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    std::size_t stride() const { return std::size_t(width_) * 3; }
    std::size_t byteCount() const { return pixels_.size(); }

    std::uint8_t* bits() { return pixels_.data(); }
    const std::uint8_t* bits() const { return pixels_.data(); }
    std::uint8_t* row(int y) { return pixels_.data() + stride() * std::size_t(y); }
    const std::uint8_t* row(int y) const { return pixels_.data() + stride() * std::size_t(y); }
    std::uint8_t* pixel(int x, int y) { return row(y) + 3 * std::size_t(x); }
    const std::uint8_t* pixel(int x, int y) const { return row(y) + 3 * std::size_t(x); }

    Rgb rgbAt(int x, int y) const;
    void setRgb(int x, int y, Rgb c);
    void fill(Rgb c);

    // Changes the size; the part that both sizes share keeps its pixels and new
    // pixels are white. Throws QuorvelError for a negative or an unworkably large size.
    void setSize(int width, int height);

    std::vector<std::uint8_t> takePixels();

    friend bool operator==(const Bitmap24&, const Bitmap24&) = default;

    // The largest picture the program agrees to hold, in pixels.
    static constexpr std::int64_t maxPixels = std::int64_t(1) << 28;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Conversions for the widgets that show or draw on the picture. Transparent
// parts of the image are laid over white.
Bitmap24 fromQImage(const QImage& image);
QImage toQImage(const Bitmap24& bitmap);

} // namespace images
