#pragma once
// Loading, saving and resizing the picture, with the format chosen by the file
// name's extension: the work behind the image tab's load, save and resize and
// the script members that reach them.
#include "images/Bitmap24.h"
#include "platform/codecs/Codecs.h"

#include <string>

namespace images {

// The extension from the last full stop on, full stop included, in capitals;
// empty when the name has none.
std::string ImageExtension(const std::string& path);

// Reads ".PNG", ".GIF", ".JPG", ".BMP" and ".ICO" files (any case) into the
// picture and returns true; any other extension leaves the picture alone and
// returns false. Transparent parts of a PNG image are laid over white; an icon
// is drawn over what the picture held, the picture taking the icon's size.
// A GIF's transparent colour keeps its colour. `format` receives the file's
// pixel format. Throws QuorvelError when the file cannot be read; the picture
// is then unchanged.
bool LoadImage(const std::string& path, Bitmap24& picture, codecs::PixelFormat* format = nullptr);

// Writes the picture as ".JPG" (quality 60), ".PNG", ".GIF" (with the
// bottom-left pixel's colour transparent when transparentGif is set) or ".BMP"
// (in bmpFormat) and returns true; any other extension writes nothing and
// returns false. The file is replaced whole or not at all. Throws QuorvelError
// when the file cannot be written.
bool SaveImage(const std::string& path, const Bitmap24& picture, bool transparentGif = false,
    codecs::PixelFormat bmpFormat = codecs::PixelFormat::Bits24);

// The file's bytes for a picture saved under that extension (as SaveImage);
// empty for an extension that is not saved.
std::vector<std::uint8_t> EncodeImage(const std::string& extension, const Bitmap24& picture, bool transparentGif,
    codecs::PixelFormat bmpFormat = codecs::PixelFormat::Bits24);

// Resamples the picture with Lanczos3 so that its width (byWidth) or height
// becomes `size`, the other side following the aspect ratio (halves rounded
// to even, and at least 1). A size below 1 is refused first, naming the side
// and the size, then an empty picture ("No picture is loaded").
void ResizeImage(Bitmap24& picture, int size, bool byWidth);

// A whole number written in decimal and nothing else, as the image commands
// read their numbers; false for any other text.
bool ParseWholeNumber(const std::string& text, int& value);

// "1 bit/pixel" ... "32 bits/pixel", or "unrecognized pixel depth".
std::string PixelFormatText(codecs::PixelFormat format);
// The "Show Info" message: "image width=W height=H", CR LF, the format's text.
std::string ImageInfoText(int width, int height, codecs::PixelFormat format);

} // namespace images
