// Speed of the image effects on a 4000 × 3000 photograph-like picture, each
// against a peer run in the same process or on the same machine just before:
// the per-pixel operations against a plain copy of the same buffer, and the
// Lanczos3 resize to 1000 pixels wide against ImageMagick's convert on one thread.
//   images_bench [--quick] [operation...]
// Naming operations runs only those (and the resize only when it is named).
#include "images/ImageFile.h"
#include "images/vopPaintFX.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using images::Bitmap24;
using images::TvopPaintFX;

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& f)
{
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of several runs; `prepare` runs before each and is not timed.
double best(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i) {
        prepare();
        fastest = std::min(fastest, secondsOf(work));
    }
    return fastest;
}

// Smooth shapes, edges and a little grain, as in a photograph.
Bitmap24 photograph(int w, int h)
{
    Bitmap24 b(w, h);
    std::mt19937 random(42);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.row(y);
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w;
            const double v = double(y) / h;
            const double sky = 180 * (1 - v) + 40 * std::sin(7 * u + 3 * v);
            const double hill = v > 0.55 + 0.1 * std::sin(9 * u) ? 60 : 0;
            const int grain = int(random() % 13) - 6;
            row[3 * x] = images::ClampByte(int(sky + 50 - hill) + grain);
            row[3 * x + 1] = images::ClampByte(int(120 + 60 * std::cos(5 * u) + hill) + grain);
            row[3 * x + 2] = images::ClampByte(int(90 + 100 * v + 30 * std::sin(11 * v)) + grain);
        }
    }
    return b;
}

// The colour and light operations touch each byte once, as a copy does; the
// two distortions sample four source pixels for each one they write.
constexpr double colourTarget = 3;
constexpr double distortionTarget = 10;
constexpr double noTarget = 0;
constexpr int colourRuns = 25;
constexpr int otherRuns = 2;

struct Op {
    const char* name;
    double target; // the largest ratio to the copy allowed, or noTarget
    std::function<void(Bitmap24& work, const Bitmap24& source)> run;
};

} // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    std::set<std::string> named;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--quick")
            quick = true;
        else
            named.insert(argv[i]);
    }
    const auto chosen = [&](const std::string& name) { return named.empty() || named.count(name) > 0; };
    const int w = quick ? 1000 : 4000;
    const int h = quick ? 750 : 3000;
    const Bitmap24 picture = photograph(w, h);
    const TvopPaintFX fx;
    std::printf("picture %d x %d, %.1f MB\n", w, h, picture.byteCount() / 1e6);

    std::vector<std::uint8_t> target(picture.byteCount());
    const double copy = best(
        15, [] {}, [&] { std::memcpy(target.data(), picture.bits(), picture.byteCount()); });
    std::printf("%-22s %8.1f ms  (the peer)\n", "plain copy", copy * 1e3);

    const std::vector<Op> ops = {
        { "GrayScale", colourTarget, [&](Bitmap24& b, const Bitmap24&) { fx.GrayScale(b); } },
        { "Invert", colourTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Invert(b); } },
        { "Posterize", colourTarget, [&](Bitmap24& b, const Bitmap24& s) { fx.Posterize(s, b, 100); } },
        { "Solarize", colourTarget, [&](Bitmap24& b, const Bitmap24& s) { fx.Solarize(s, b, 50); } },
        { "Lighter", colourTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Lighter(b, 25); } },
        { "Darker", colourTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Darker(b, 25); } },
        { "Contrast", colourTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Contrast(b, 25); } },
        { "Saturation", colourTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Saturation(b, 225); } },
        { "FlipDown", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.FlipDown(b); } },
        { "FlipRight", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.FlipRight(b); } },
        { "TurnRight", noTarget, [&](Bitmap24& b, const Bitmap24& s) { fx.TurnRight(s, b); } },
        { "MirrorRight", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.MirrorRight(b); } },
        { "MirrorDown", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.MirrorDown(b); } },
        { "ShadowUpLeft", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.ShadowUpLeft(b); } },
        { "FishEye", distortionTarget, [&](Bitmap24& b, const Bitmap24& s) { fx.FishEye(s, b, 40 / 255.0); } },
        { "Twist", distortionTarget, [&](Bitmap24& b, const Bitmap24& s) { fx.Twist(s, b, 40); } },
        { "Mosaic", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Mosaic(b, 3); } },
        { "Triangles", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Triangles(b, 50); } },
        { "ApplyFilter (Soften)", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.ApplyFilter(6, 0, b); } },
        { "Emboss", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Emboss(b); } },
        { "Trace", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Trace(b, 1); } },
        { "AntiAlias", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.AntiAlias(b); } },
        { "GaussianBlur", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.GaussianBlur(b, 0); } },
        { "ButtonizeOval", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.ButtonizeOval(b, 10, "round", 120); } },
        { "ButtonizeRectangle", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.ButtonizeRectangle(b, 10, 120); } },
        { "Seamless", noTarget, [&](Bitmap24& b, const Bitmap24&) { fx.Seamless(b, 10); } },
        { "MaskOval", noTarget,
            [&](Bitmap24& b, const Bitmap24&) {
                fx.MaskOval(b, { 255, 255, 255 });
            } },
    };
    // The machine is shared, so each operation's runs alternate with runs of
    // the copy, and the best of each is compared.
    bool allMet = true;
    for (const Op& op : ops) {
        if (!chosen(op.name))
            continue;
        Bitmap24 work;
        double t = 1e9;
        double peer = 1e9;
        for (int run = 0; run < (op.target == colourTarget ? colourRuns : otherRuns); ++run) {
            peer = std::min(peer, secondsOf([&] { std::memcpy(target.data(), picture.bits(), picture.byteCount()); }));
            work = picture;
            t = std::min(t, secondsOf([&] { op.run(work, picture); }));
        }
        const double ratio = t / peer;
        std::printf("%-22s %8.1f ms  ratio to copy %5.2f", op.name, t * 1e3, ratio);
        if (op.target != noTarget) {
            std::printf("  (target <= %g: %s)", op.target, ratio <= op.target ? "met" : "MISSED");
            allMet = allMet && ratio <= op.target;
        }
        std::printf("\n");
    }

    if (!chosen("resize")) {
        std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
        return 0;
    }
    // The resize as the image tab runs it, file to file, against convert on
    // the same file; the bitmap format keeps the codecs' share small for both.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorvel-images-bench";
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "in.bmp").string();
    const std::string ours = (dir / "ours.bmp").string();
    const std::string theirs = (dir / "theirs.bmp").string();
    images::SaveImage(in, picture);
    Bitmap24 loaded;
    const double oursTime = best(
        3, [] {},
        [&] {
            images::LoadImage(in, loaded);
            images::ResizeImage(loaded, 1000, true);
            images::SaveImage(ours, loaded);
        });
    Bitmap24 only;
    const double resampleOnly = best(
        3, [&] { only = picture; }, [&] { images::ResizeImage(only, 1000, true); });
    const std::string command
        = "/usr/bin/convert -limit thread 1 '" + in + "' -filter Lanczos -resize 1000x '" + theirs + "'";
    int status = 0;
    const double theirsTime = best(
        3, [] {}, [&] { status = std::system(command.c_str()); });
    std::printf("%-22s %8.1f ms  (Resample alone %.1f ms) to %d x %d\n", "Lanczos3 resize", oursTime * 1e3,
        resampleOnly * 1e3, loaded.width(), loaded.height());
    if (status != 0) {
        std::printf("ImageMagick's convert did not run (status %d): no ratio\n", status);
        allMet = false;
    } else {
        const double ratio = oursTime / theirsTime;
        std::printf("%-22s %8.1f ms  ratio ours/convert %5.2f  (target < 1: %s)\n", "convert -resize 1000x",
            theirsTime * 1e3, ratio, ratio < 1 ? "met" : "MISSED");
        allMet = allMet && ratio < 1;
    }
    std::filesystem::remove_all(dir);
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
