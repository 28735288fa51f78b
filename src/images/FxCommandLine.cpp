#include "images/FxCommandLine.h"

#include "base/QuorvelError.h"
#include "images/ImageFile.h"
#include "images/vopPaintFX.h"

#include <charconv>
#include <functional>
#include <ostream>

namespace images {

namespace {

enum class ArgKind { Number, Colour, Filter };

struct ArgSpec {
    const char* name;
    ArgKind kind;
    int low, high;
    const char* fallback; // nullptr when the argument must be given
};

// An argument as the effect receives it.
struct Arg {
    int number = 0;
    Rgb colour;
    const ResampleFilter* filter = nullptr;
};

using Apply = std::function<void(const TvopPaintFX&, Bitmap24&, const std::vector<Arg>&)>;

struct Effect {
    const char* name;
    std::vector<ArgSpec> args;
    const char* about;
    Apply apply;
};

const ArgSpec amountArg { "AMOUNT", ArgKind::Number, 0, 255, nullptr };

ArgSpec numberArg(const char* name, int low, int high, const char* fallback)
{
    return { name, ArgKind::Number, low, high, fallback };
}

// Effects that work from a separate copy of the picture into the picture.
Apply fromCopy(std::function<void(const TvopPaintFX&, const Bitmap24&, Bitmap24&, const std::vector<Arg>&)> f)
{
    return [f](const TvopPaintFX& fx, Bitmap24& work, const std::vector<Arg>& a) {
        const Bitmap24 copy = work;
        f(fx, copy, work, a);
    };
}

Apply filterKernel(int kernel)
{
    return
        [kernel](const TvopPaintFX& fx, Bitmap24& work, const std::vector<Arg>&) { fx.ApplyFilter(kernel, 0, work); };
}

Apply buttonizeOval(const char* style)
{
    return [style](const TvopPaintFX& fx, Bitmap24& work, const std::vector<Arg>& a) {
        fx.ButtonizeOval(work, std::uint8_t(a[0].number), style, a[1].number);
        fx.MaskOval(work, { 255, 255, 255 });
    };
}

const std::vector<Effect>& effects()
{
    using A = const std::vector<Arg>&;
    using F = const TvopPaintFX&;
    const ArgSpec buttonDepth = numberArg("DEPTH", 3, 50, "10");
    const ArgSpec buttonWeight = numberArg("WEIGHT", 10, 255, "120");
    static const std::vector<Effect> list = {
        { "grayscale", {}, "Color > GrayScale", [](F fx, Bitmap24& w, A) { fx.GrayScale(w); } },
        { "invert", {}, "Color > Invert", [](F fx, Bitmap24& w, A) { fx.Invert(w); } },
        { "posterize", { numberArg("DEPTH", 10, 255, "100") }, "Color > Posterize",
            fromCopy([](F fx, const Bitmap24& c, Bitmap24& w, A a) { fx.Posterize(c, w, a[0].number); }) },
        { "solarize", { numberArg("DEPTH", 2, 255, "50") }, "Color > Solarize",
            fromCopy([](F fx, const Bitmap24& c, Bitmap24& w, A a) { fx.Solarize(c, w, a[0].number); }) },
        { "fisheye", { numberArg("DEPTH", 10, 255, "40") }, "Distort > Fish Eye",
            fromCopy([](F fx, const Bitmap24& c, Bitmap24& w, A a) { fx.FishEye(c, w, a[0].number / 255.0); }) },
        { "mosaic", { numberArg("SIZE", 2, 20, "3") }, "Distort > Mosaic",
            [](F fx, Bitmap24& w, A a) { fx.Mosaic(w, a[0].number); } },
        { "triangles", { numberArg("AMOUNT", 1, 255, "50") }, "Distort > Triangles",
            [](F fx, Bitmap24& w, A a) { fx.Triangles(w, a[0].number); } },
        { "twist", { numberArg("DEPTH", 1, 255, "40") }, "Distort > Twist",
            fromCopy([](F fx, const Bitmap24& c, Bitmap24& w, A a) { fx.Twist(c, w, a[0].number); }) },
        { "emboss", {}, "Edge > Emboss", [](F fx, Bitmap24& w, A) { fx.Emboss(w); } },
        { "color-emboss", {}, "Edge > Color Emboss (filter 5)", filterKernel(5) },
        { "edge-enhance", {}, "Edge > Edge Enhance (filter 4)", filterKernel(4) },
        { "find-edges", {}, "Edge > Find Edges (filter 2)", filterKernel(2) },
        { "high-pass", {}, "Edge > High Pass (filter 1)", filterKernel(1) },
        { "laplace", {}, "Edge > Laplace (filter 0)", filterKernel(0) },
        { "trace", { numberArg("PASSES", 1, 10, "1") }, "Edge > Trace",
            [](F fx, Bitmap24& w, A a) { fx.Trace(w, a[0].number); } },
        { "flip-down", {}, "Flip > Down", [](F fx, Bitmap24& w, A) { fx.FlipDown(w); } },
        { "flip-right", {}, "Flip > Right", [](F fx, Bitmap24& w, A) { fx.FlipRight(w); } },
        { "turn-right", {}, "Flip > Turn Right",
            fromCopy([](F fx, const Bitmap24& c, Bitmap24& w, A) { fx.TurnRight(c, w); }) },
        { "anti-alias", {}, "Focus > Anti Alias", [](F fx, Bitmap24& w, A) { fx.AntiAlias(w); } },
        { "gaussian-blur", { numberArg("DEPTH", 0, 9, "0") }, "Focus > Gaussian Blur",
            [](F fx, Bitmap24& w, A a) { fx.GaussianBlur(w, a[0].number); } },
        { "contrast", { numberArg("AMOUNT", 0, 255, "25") }, "Light > Contrast",
            [](F fx, Bitmap24& w, A a) { fx.Contrast(w, a[0].number); } },
        { "darker", { numberArg("AMOUNT", 0, 255, "25") }, "Light > Darker",
            [](F fx, Bitmap24& w, A a) { fx.Darker(w, a[0].number); } },
        { "lighter", { numberArg("AMOUNT", 0, 255, "25") }, "Light > Lighter",
            [](F fx, Bitmap24& w, A a) { fx.Lighter(w, a[0].number); } },
        { "saturation", { numberArg("AMOUNT", 0, 510, "225") }, "Light > Saturation",
            [](F fx, Bitmap24& w, A a) { fx.Saturation(w, a[0].number); } },
        { "mask-oval", { { "COLOUR", ArgKind::Colour, 0, 0, "#FFFFFF" } }, "Mask > Oval, Oval Color",
            [](F fx, Bitmap24& w, A a) { fx.MaskOval(w, a[0].colour); } },
        { "mirror-right", {}, "Mirror > Mirror Right", [](F fx, Bitmap24& w, A) { fx.MirrorRight(w); } },
        { "mirror-down", {}, "Mirror > Mirror Down", [](F fx, Bitmap24& w, A) { fx.MirrorDown(w); } },
        { "shadow-up-left", {}, "Shadow > Up Left", [](F fx, Bitmap24& w, A) { fx.ShadowUpLeft(w); } },
        { "shadow-up-right", {}, "Shadow > Up Right", [](F fx, Bitmap24& w, A) { fx.ShadowUpRight(w); } },
        { "shadow-down-left", {}, "Shadow > Down Left", [](F fx, Bitmap24& w, A) { fx.ShadowDownLeft(w); } },
        { "shadow-down-right", {}, "Shadow > Down Right", [](F fx, Bitmap24& w, A) { fx.ShadowDownRight(w); } },
        { "soften", {}, "Sharpness > Soften (filter 6)", filterKernel(6) },
        { "soften-less", {}, "Sharpness > Soften Less (filter 8)", filterKernel(8) },
        { "buttonize-oval", { buttonDepth, buttonWeight }, "Buttonize > Buttonize Oval", buttonizeOval("round") },
        { "buttonize-oval-double", { buttonDepth, buttonWeight }, "Buttonize > Buttonize Oval Double",
            buttonizeOval("doubleround") },
        { "buttonize-oval-rimmed", { buttonDepth, buttonWeight }, "Buttonize > Buttonize Oval Rimmed",
            buttonizeOval("rimmed") },
        { "buttonize-rectangle", { buttonDepth, buttonWeight }, "Buttonize > Rectangle",
            [](F fx, Bitmap24& w, A a) { fx.ButtonizeRectangle(w, std::uint8_t(a[0].number), a[1].number); } },
        { "seamless", { numberArg("DEPTH", 10, 50, "10") }, "Buttonize > Seamless",
            [](F fx, Bitmap24& w, A a) { fx.Seamless(w, std::uint8_t(a[0].number)); } },
        { "filter", { numberArg("KERNEL", 0, 8, nullptr), numberArg("MODE", 0, 2, "0") },
            "a 3 x 3 kernel; MODE 0 wraps, 1 repeats, 2 keeps the border",
            [](F fx, Bitmap24& w, A a) { fx.ApplyFilter(a[0].number, a[1].number, w); } },
        { "resample-width", { numberArg("WIDTH", 1, 65535, nullptr) }, "Resize Width (Lanczos3)",
            [](F, Bitmap24& w, A a) { ResizeImage(w, a[0].number, true); } },
        { "resample-height", { numberArg("HEIGHT", 1, 65535, nullptr) }, "Resize Height (Lanczos3)",
            [](F, Bitmap24& w, A a) { ResizeImage(w, a[0].number, false); } },
        { "resample",
            { { "FILTER", ArgKind::Filter, 0, 0, nullptr }, numberArg("WIDTH", 1, 65535, nullptr),
                numberArg("HEIGHT", 1, 65535, nullptr) },
            "to WIDTH x HEIGHT with a filter: Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell",
            fromCopy([](F fx, const Bitmap24& c, Bitmap24& w, A a) {
                w = Bitmap24(a[1].number, a[2].number);
                fx.Resample(c, w, a[0].filter->support, a[0].filter->filter);
            }) },
    };
    return list;
}

// "#RRGGBB" or "RRGGBB".
bool parseColour(const std::string& text, Rgb& colour)
{
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    unsigned value = 0;
    auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (hex.size() != 6 || ec != std::errc() || p != hex.data() + hex.size())
        return false;
    colour = { std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value) };
    return true;
}

bool parseArg(const ArgSpec& argSpec, const std::string& text, Arg& arg, std::string& problem)
{
    switch (argSpec.kind) {
    case ArgKind::Number:
        if (!ParseWholeNumber(text, arg.number) || arg.number < argSpec.low || arg.number > argSpec.high) {
            problem = std::string(argSpec.name) + " must be a whole number from " + std::to_string(argSpec.low) + " to "
                + std::to_string(argSpec.high) + ", not \"" + text + "\"";
            return false;
        }
        return true;
    case ArgKind::Colour:
        if (!parseColour(text, arg.colour)) {
            problem = std::string(argSpec.name) + " must be a colour #RRGGBB, not \"" + text + "\"";
            return false;
        }
        return true;
    case ArgKind::Filter:
        arg.filter = TvopPaintFX::FindFilter(text);
        if (!arg.filter) {
            problem = "unknown filter \"" + text + "\"";
            return false;
        }
        return true;
    }
    return false;
}

std::string usageOf(const Effect& e)
{
    std::string s = e.name;
    for (const ArgSpec& a : e.args)
        s += a.fallback ? std::string(" [") + a.name + "=" + a.fallback + "]" : std::string(" ") + a.name;
    return s;
}

// One effect a line with its arguments, then an indented line with the menu
// command it stands for and the arguments' ranges.
void printList(std::ostream& out)
{
    for (const Effect& e : effects()) {
        std::string about = e.about;
        for (const ArgSpec& a : e.args)
            if (a.kind == ArgKind::Number)
                about += "; " + std::string(a.name) + " " + std::to_string(a.low) + ".." + std::to_string(a.high);
        out << usageOf(e) << "\n    " << about << "\n";
    }
}

const char* const usage = "usage: quorvel-fx [--transparent-gif] [--bmp-bits N] EFFECT [ARGS] IN OUT\n"
                          "       quorvel-fx --list\n"
                          "IN: .png .gif .jpg .bmp .ico; OUT: .png .gif .jpg .bmp\n";

} // namespace

int RunFxCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    auto fail = [&](const std::string& message) {
        err << "quorvel-fx: " << message << "\n" << usage;
        return 2;
    };
    std::size_t at = 0;
    bool transparentGif = false;
    codecs::PixelFormat bmpFormat = codecs::PixelFormat::Bits24;
    for (; at < args.size() && args[at].starts_with("--"); ++at) {
        if (args[at] == "--list") {
            printList(out);
            return 0;
        }
        if (args[at] == "--help") {
            out << usage;
            return 0;
        }
        if (args[at] == "--transparent-gif") {
            transparentGif = true;
        } else if (args[at] == "--bmp-bits" && at + 1 < args.size()) {
            int bits = 0;
            ParseWholeNumber(args[++at], bits);
            bmpFormat = codecs::pixelFormatForBits(bits);
            if (bmpFormat == codecs::PixelFormat::Other)
                return fail("--bmp-bits takes 1, 4, 8, 16, 24 or 32");
        } else {
            return fail("unknown option " + args[at]);
        }
    }
    if (at >= args.size())
        return fail("no effect given");
    const std::string& name = args[at++];
    const Effect* effect = nullptr;
    for (const Effect& e : effects())
        if (name == e.name)
            effect = &e;
    if (!effect)
        return fail("unknown effect \"" + name + "\" (quorvel-fx --list shows them)");
    if (args.size() - at < 2)
        return fail(usageOf(*effect) + " IN OUT: the input and output files are missing");
    const std::size_t given = args.size() - at - 2;
    std::size_t required = 0;
    for (const ArgSpec& a : effect->args)
        required += a.fallback ? 0 : 1;
    if (given < required || given > effect->args.size())
        return fail("usage: " + usageOf(*effect) + " IN OUT");
    std::vector<Arg> values(effect->args.size());
    for (std::size_t i = 0; i < effect->args.size(); ++i) {
        std::string problem;
        const std::string text = i < given ? args[at + i] : effect->args[i].fallback;
        if (!parseArg(effect->args[i], text, values[i], problem))
            return fail(name + ": " + problem);
    }
    const std::string& in = args[args.size() - 2];
    const std::string& outPath = args[args.size() - 1];
    const std::string inExt = ImageExtension(in);
    if (inExt != ".PNG" && inExt != ".GIF" && inExt != ".JPG" && inExt != ".BMP" && inExt != ".ICO")
        return fail("cannot read " + in + ": the name must end in .png, .gif, .jpg, .bmp or .ico");
    const std::string outExt = ImageExtension(outPath);
    if (outExt != ".PNG" && outExt != ".GIF" && outExt != ".JPG" && outExt != ".BMP")
        return fail("cannot write " + outPath + ": the name must end in .png, .gif, .jpg or .bmp");
    try {
        Bitmap24 picture;
        LoadImage(in, picture);
        effect->apply(TvopPaintFX(), picture, values);
        SaveImage(outPath, picture, transparentGif, bmpFormat);
    } catch (const QuorvelError& e) {
        err << "quorvel-fx: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace images
