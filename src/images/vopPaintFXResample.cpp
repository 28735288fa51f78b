// Resampling: a separable filter pass along the rows, then along the columns.
#include "images/vopPaintFX.h"

#include "base/QuorvelError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace images {

namespace {

float boxFilter(float x)
{
    return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f;
}

float triangleFilter(float x)
{
    const double t = std::fabs(x);
    return t < 1 ? static_cast<float>(1 - t) : 0.0f;
}

float hermiteFilter(float x)
{
    const double t = std::fabs(x);
    return t < 1 ? static_cast<float>((2 * t - 3) * t * t + 1) : 0.0f;
}

float bellFilter(float x)
{
    const double t = std::fabs(x);
    if (t < 0.5)
        return static_cast<float>(0.75 - t * t);
    if (t < 1.5)
        return static_cast<float>(0.5 * (t - 1.5) * (t - 1.5));
    return 0.0f;
}

float bSplineFilter(float x)
{
    const double t = std::fabs(x);
    if (t < 1)
        return static_cast<float>(0.5 * t * t * t - t * t + 2.0 / 3.0);
    if (t < 2)
        return static_cast<float>((2 - t) * (2 - t) * (2 - t) / 6);
    return 0.0f;
}

float sinc(float x)
{
    if (x == 0)
        return 1.0f;
    const float px = static_cast<float>(M_PI * x);
    return static_cast<float>(std::sin(static_cast<double>(px)) / px);
}

float lanczos3Filter(float x)
{
    if (std::fabs(x) < 3)
        return static_cast<float>(static_cast<double>(sinc(x)) * sinc(static_cast<float>(x / 3.0)));
    return 0.0f;
}

float mitchellFilter(float x)
{
    const double t = std::fabs(x);
    if (t < 1)
        return static_cast<float>((7 * t * t * t - 12 * t * t + 16.0 / 3.0) / 6);
    if (t < 2)
        return static_cast<float>((-(7.0 / 3.0) * t * t * t + 12 * t * t - 20 * t + 32.0 / 3.0) / 6);
    return 0.0f;
}

struct Contribution {
    int index; // in bytes: 3 × source pixel (row pass) or source row (column pass)
    float weight;
};

// One list of contributions for each destination pixel along an axis of
// `sourceSize` pixels, stored one after the other; `starts` has one more entry.
struct Contributors {
    std::vector<Contribution> entries;
    std::vector<std::size_t> starts;
};

Contributors contributors(int sourceSize, int destinationSize, float support, float (*filter)(float), int unit)
{
    // The first and last pixels map onto each other. A single pixel on either
    // side has no such pair; the plain ratio of the sizes is taken instead.
    const float scale = (sourceSize == 1 || destinationSize == 1)
        ? static_cast<float>(static_cast<double>(destinationSize) / sourceSize)
        : static_cast<float>(static_cast<double>(destinationSize - 1) / (sourceSize - 1));
    Contributors result;
    result.starts.reserve(std::size_t(destinationSize) + 1);
    const bool widen = scale < 1;
    const float width = widen ? static_cast<float>(support / static_cast<double>(scale)) : support;
    const float fscale = widen ? static_cast<float>(1.0 / scale) : 1.0f;
    for (int i = 0; i < destinationSize; ++i) {
        result.starts.push_back(result.entries.size());
        const float centre = static_cast<float>(i / static_cast<double>(scale));
        const long long first = static_cast<long long>(std::floor(static_cast<double>(centre) - width));
        const long long last = static_cast<long long>(std::ceil(static_cast<double>(centre) + width));
        for (long long j = first; j <= last; ++j) {
            float w;
            if (widen)
                w = static_cast<float>(filter(static_cast<float>((centre - static_cast<double>(j)) / fscale))
                    / static_cast<double>(fscale));
            else
                w = filter(static_cast<float>(centre - static_cast<double>(j)));
            if (w == 0)
                continue;
            // Mirrored at the edges; a source narrower than the filter's reach
            // can mirror past the far edge, which then repeats its last pixel.
            long long k = j < 0 ? -j : (j >= sourceSize ? 2LL * sourceSize - j - 1 : j);
            k = std::clamp<long long>(k, 0, sourceSize - 1);
            result.entries.push_back({ static_cast<int>(k) * unit, w });
        }
    }
    result.starts.push_back(result.entries.size());
    return result;
}

std::uint8_t toByte(float sum)
{
    if (sum > 255)
        return 255;
    if (sum < 0)
        return 0;
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

} // namespace

const std::array<ResampleFilter, 7> TvopPaintFX::FilterTable = { {
    { "Box", boxFilter, 0.5f },
    { "Triangle", triangleFilter, 1.0f },
    { "Hermite", hermiteFilter, 1.0f },
    { "Bell", bellFilter, 1.5f },
    { "B-Spline", bSplineFilter, 2.0f },
    { "Lanczos3", lanczos3Filter, 3.0f },
    { "Mitchell", mitchellFilter, 2.0f },
} };

const ResampleFilter* TvopPaintFX::FindFilter(std::string_view name)
{
    for (const ResampleFilter& f : FilterTable) {
        const std::string_view n(f.name);
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return &f;
    }
    return nullptr;
}

void TvopPaintFX::Resample(const Bitmap24& source, Bitmap24& destination, float support, float (*filter)(float)) const
{
    const int sw = source.width();
    const int sh = source.height();
    const int dw = destination.width();
    const int dh = destination.height();
    if (sw < 1 || sh < 1)
        throw QuorvelError("Source bitmap too small");
    if (dw < 1 || dh < 1)
        throw QuorvelError("Destination bitmap too small");

    Bitmap24 intermediate(dw, sh);
    const Contributors columns = contributors(sw, dw, support, filter, 3);
    for (int y = 0; y < sh; ++y) {
        const std::uint8_t* s = source.row(y);
        std::uint8_t* out = intermediate.row(y);
        for (int i = 0; i < dw; ++i) {
            float b = 0, g = 0, r = 0;
            for (std::size_t e = columns.starts[i]; e < columns.starts[i + 1]; ++e) {
                const Contribution c = columns.entries[e];
                const std::uint8_t* p = s + c.index;
                b += p[0] * c.weight;
                g += p[1] * c.weight;
                r += p[2] * c.weight;
            }
            out[3 * i] = toByte(b);
            out[3 * i + 1] = toByte(g);
            out[3 * i + 2] = toByte(r);
        }
    }

    // Along the columns a whole destination row is summed at once, one source
    // row after the other, which keeps each channel's additions in list order.
    const Contributors rows = contributors(sh, dh, support, filter, 1);
    const std::size_t rowBytes = intermediate.stride();
    std::vector<float> sums(rowBytes);
    for (int i = 0; i < dh; ++i) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (std::size_t e = rows.starts[i]; e < rows.starts[i + 1]; ++e) {
            const Contribution c = rows.entries[e];
            const std::uint8_t* p = intermediate.row(c.index);
            float* sum = sums.data();
            for (std::size_t k = 0; k < rowBytes; ++k)
                sum[k] += p[k] * c.weight;
        }
        std::uint8_t* out = destination.row(i);
        for (std::size_t k = 0; k < rowBytes; ++k)
            out[k] = toByte(sums[k]);
    }
}

} // namespace images
