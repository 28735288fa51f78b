// The lens and twist distortions and the wrapped bilinear sample they share.
//
// Every real quantity is held in single precision, each expression evaluated
// in double and rounded when it is assigned. The work is arranged for speed
// without changing one of those roundings: a pixel and its mirror images about
// the centre have the same distance, and negating an operand of a product or a
// quotient only negates its correctly rounded result, so what depends on the
// distance alone is worked out once for up to four pixels.
#include "images/Lanes.h"
#include "images/RowWork.h"
#include "images/SingleTrig.h"
#include "images/vopPaintFX.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace images {

namespace {

constexpr float halfPiSingle = static_cast<float>(M_PI / 2);

// Single precision holds every whole number below this; from here on a real
// number has no fraction left.
constexpr long long wholeFloatsCount = 1LL << 24;
constexpr float wholeFloats = static_cast<float>(wholeFloatsCount);

// One axis of the wrapped bilinear sample: the two neighbouring columns (or
// rows) inside the picture and their weights, all held in single precision.
struct AxisSample {
    int first;
    int second;
    float weightFirst;
    float weightSecond;
};

// The general case: any position, wrapped round the picture's edges.
AxisSample wrappedAxis(float s, int n)
{
    if (!std::isfinite(s))
        s = 0;
    float w0;
    float w1;
    long long index;
    if (std::fabs(s) < wholeFloats) {
        index = static_cast<long long>(s); // truncation toward zero
        if (s >= 0) {
            const float f = s - static_cast<float>(index);
            w0 = static_cast<float>(1.0 - f);
            w1 = f;
        } else {
            const float f = static_cast<float>(index) - s;
            w0 = f;
            w1 = static_cast<float>(1.0 - f);
        }
        if (index < 0)
            index = n - 1 - ((-index) % n);
        else if (index > n - 1)
            index %= n;
    } else {
        // Numbers this large are whole in single precision: no fraction, and the
        // wrap can be taken on the real value without converting it to an integer.
        if (s >= 0) {
            w0 = 1;
            w1 = 0;
            index = static_cast<long long>(std::fmod(static_cast<double>(s), n));
        } else {
            w0 = 0;
            w1 = 1;
            index = n - 1 - static_cast<long long>(std::fmod(-static_cast<double>(s), n));
        }
    }
    const int first = static_cast<int>(index);
    const int second = first + 1 >= n ? 0 : first + 1;
    return { first, second, w0, w1 };
}

// Most positions fall inside the picture with both neighbours in it: no
// wrap, no modulo.
[[gnu::always_inline]] inline AxisSample sampleAxis(float s, int n)
{
    if (s >= 0 && s < wholeFloats) {
        const int index = static_cast<int>(s);
        if (index < n - 1) {
            const float f = s - static_cast<float>(index);
            return { index, index + 1, static_cast<float>(1.0 - f), f };
        }
    }
    return wrappedAxis(s, n);
}

// The three colour sums of a pixel (blue, green, red and a spare lane) are
// worked on together; every lane does exactly what one sum alone would.

// Adding and taking away 2^23 leaves a number of 0 .. 2^22 rounded to the
// nearest whole number, halves to the even one (the machine's default
// rounding): Round, for all lanes at once.
constexpr float roundingShift = 8388608.0f;
constexpr std::int32_t byteMax = 255;

// The colour sums gain a neighbour's bytes times its weight, each rounded to
// single precision as it is assigned.
[[gnu::always_inline]] inline void accumulate(Doubles4& sums, const std::uint8_t* p, float weight)
{
    const Doubles4 bytes = { double(p[0]), double(p[1]), double(p[2]), 0.0 };
    const Doubles4 exact = sums + bytes * static_cast<double>(weight);
    sums = Widen(__builtin_convertvector(exact, Floats4));
}

// Reads the source at a real position, wrapping around its edges.
[[gnu::always_inline]] inline void sampleWrapped(const Bitmap24& source, float sx, float sy, std::uint8_t* out)
{
    const AxisSample c = sampleAxis(sx, source.width());
    const AxisSample r = sampleAxis(sy, source.height());
    const std::uint8_t* row0 = source.row(r.first);
    const std::uint8_t* row1 = source.row(r.second);
    // Columns outside, rows inside: the order of the colour sums.
    Doubles4 sums = { 0, 0, 0, 0 };
    accumulate(sums, row0 + 3 * c.first, c.weightFirst * r.weightFirst);
    accumulate(sums, row1 + 3 * c.first, c.weightFirst * r.weightSecond);
    accumulate(sums, row0 + 3 * c.second, c.weightSecond * r.weightFirst);
    accumulate(sums, row1 + 3 * c.second, c.weightSecond * r.weightSecond);
    const Floats4 rounded = (__builtin_convertvector(sums, Floats4) + roundingShift) - roundingShift;
    const Ints4 whole = __builtin_convertvector(rounded, Ints4);
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = static_cast<std::uint8_t>(std::min(whole[ch], byteMax));
}

// Offsets from a centre on one axis, keyed by their size. With the centre at
// c, the offset of position i is i - c; twice that is a whole number whose
// parity is the same for every i, so |2(i - c)| >> 1 numbers the sizes.
class MirrorAxis {
public:
    // centre: c, held in single precision and so always a multiple of 1/2;
    // count: the positions 0 .. count - 1.
    MirrorAxis(float centre, int count)
        : twiceCentre_(std::llround(2.0 * centre))
        , odd_(twiceCentre_ & 1)
        , count_(count)
    {
        const long long far = std::max(std::llabs(twiceCentre_), std::llabs(2LL * (count - 1) - twiceCentre_));
        keys_ = static_cast<int>(far >> 1) + 1;
    }
    int count() const { return count_; }
    int keys() const { return keys_; }
    int key(int i) const { return static_cast<int>(std::llabs(2LL * i - twiceCentre_) >> 1); }
    bool after(int i) const { return 2LL * i > twiceCentre_; }
    // The offset's size for a key, rounded to single precision as
    // float(i - c) would be for either position of that key.
    float size(int key) const { return static_cast<float>(key + (odd_ ? 0.5 : 0.0)); }
    // The positions of a key: the one at or before the centre and the one
    // after it, -1 where there is none in 0 .. count - 1.
    int first(int key) const { return inside((twiceCentre_ - 2LL * key - odd_) / 2); }
    int second(int key) const { return key == 0 && !odd_ ? -1 : inside((twiceCentre_ + 2LL * key + odd_) / 2); }

private:
    int inside(long long i) const { return i >= 0 && i < count_ ? static_cast<int>(i) : -1; }

    long long twiceCentre_;
    bool odd_;
    int count_;
    int keys_ = 0;
};

// The source positions that one pair of mirrored destination rows samples,
// column by column: `first` for the row at or before the centre, `second` for
// the row after it.
struct RowPositions {
    void resize(int width)
    {
        for (std::vector<float>* v : { &firstX, &firstY, &secondX, &secondY })
            v->resize(std::size_t(width));
    }
    std::vector<float> firstX, firstY, secondX, secondY;
};

// Scratch rows are kept by each thread from one row to the next: freed and
// asked for again for every row, they would make the allocator hand their
// memory back to the system and fault it in again, which costs more than a
// row's arithmetic. (The thread-local vectors below are for this.)

// Four pixels side by side, one in each lane.
constexpr int lanes = 4;
using Words4 = std::uint32_t __attribute__((vector_size(16)));
constexpr std::uint32_t byteMask = 0xFF;
constexpr int bitsPerByte = 8;

// How far a position may lie outside the picture and still be wrapped by
// comparison: less than the picture's size beyond either edge on its axis,
// and within the whole numbers of single precision.
struct NearRange {
    explicit NearRange(int n)
        : size(n)
        , below(-static_cast<float>(std::min<long long>(n, wholeFloatsCount)))
        , above(static_cast<float>(std::min<long long>(2LL * n, wholeFloatsCount)))
    {
    }
    int size;
    float below;
    float above;
};

// One axis of the wrapped sample for four positions: the two neighbours and
// their weights, lane by lane as sampleAxis gives them; false for a position
// outside the near range. 1 - f is rounded the same in single precision as
// in double for any f in [0, 1): it is exact in double unless f < 2^-30, and
// then both round to 1.
[[gnu::always_inline]] inline bool axisFour(
    Floats4 s, const NearRange& range, Ints4& first, Ints4& second, Floats4& weightFirst, Floats4& weightSecond)
{
    const Ints4 near = (s > range.below) & (s < range.above);
    if ((near[0] & near[1] & near[2] & near[3]) == 0)
        return false;
    const Ints4 index = __builtin_convertvector(s, Ints4); // truncation toward zero
    const Floats4 whole = __builtin_convertvector(index, Floats4);
    const Ints4 negative = s < 0;
    const Floats4 f = negative ? whole - s : s - whole;
    const Floats4 rest = 1.0f - f;
    weightFirst = negative ? f : rest;
    weightSecond = negative ? rest : f;
    const Ints4 n = range.size - Ints4 {};
    first = index < 0 ? index + (n - 1) : (index > n - 1 ? index - n : index);
    second = first + 1 >= n ? Ints4 {} : first + 1;
    return true;
}

// Samples four positions at once; false, with nothing written, for a
// position too far outside the picture, or one that needs the picture's last
// pixel (the four-byte reads below would run past the picture's end). Each
// lane does exactly what sampleWrapped does for its pixel.
[[gnu::always_inline]] inline bool sampleFour(const Bitmap24& source, const NearRange& columns, const NearRange& rows,
    const float* xs, const float* ys, std::uint8_t* out)
{
    Floats4 sx;
    Floats4 sy;
    std::memcpy(&sx, xs, sizeof sx);
    std::memcpy(&sy, ys, sizeof sy);
    Ints4 col[2];
    Ints4 row[2];
    Floats4 wx[2];
    Floats4 wy[2];
    if (!axisFour(sx, columns, col[0], col[1], wx[0], wx[1]) || !axisFour(sy, rows, row[0], row[1], wy[0], wy[1]))
        return false;
    const Ints4 lastCol = (col[0] == columns.size - 1) | (col[1] == columns.size - 1);
    const Ints4 lastRow = (row[0] == rows.size - 1) | (row[1] == rows.size - 1);
    const Ints4 last = lastCol & lastRow;
    if ((last[0] | last[1] | last[2] | last[3]) != 0)
        return false;
    // Columns outside, rows inside: the order of the colour sums.
    const Floats4 weights[4] = { wx[0] * wy[0], wx[0] * wy[1], wx[1] * wy[0], wx[1] * wy[1] };
    // Byte offsets of the four neighbours (sampleRow makes sure they fit).
    const std::int32_t stride = static_cast<std::int32_t>(source.stride());
    const std::uint8_t* bits = source.bits();
    const Ints4 rowStart[2] = { row[0] * stride, row[1] * stride };
    const Ints4 at[4]
        = { rowStart[0] + 3 * col[0], rowStart[1] + 3 * col[0], rowStart[0] + 3 * col[1], rowStart[1] + 3 * col[1] };
    Doubles4 sums[3] = {};
    for (int n = 0; n < 4; ++n) {
        Words4 words;
        for (int l = 0; l < lanes; ++l) {
            std::uint32_t word;
            std::memcpy(&word, bits + at[n][l], sizeof word);
            words[l] = word;
        }
        const Doubles4 weight = Widen(weights[n]);
        for (int ch = 0; ch < 3; ++ch) {
            const Ints4 bytes = __builtin_convertvector((words >> (bitsPerByte * ch)) & byteMask, Ints4);
            const Doubles4 exact = sums[ch] + Widen(bytes) * weight;
            sums[ch] = Widen(__builtin_convertvector(exact, Floats4));
        }
    }
    for (int ch = 0; ch < 3; ++ch) {
        const Floats4 rounded = (__builtin_convertvector(sums[ch], Floats4) + roundingShift) - roundingShift;
        const Ints4 whole = __builtin_convertvector(rounded, Ints4);
        for (int l = 0; l < lanes; ++l)
            out[3 * l + ch] = static_cast<std::uint8_t>(std::min(whole[l], byteMax));
    }
    return true;
}

QUORVEL_WIDE_CLONES void sampleRow(
    const Bitmap24& source, std::uint8_t* out, const std::vector<float>& xs, const std::vector<float>& ys)
{
    const NearRange columns(source.width());
    const NearRange rows(source.height());
    std::size_t x = 0;
    // The lanes hold byte offsets in 32 bits.
    const bool offsetsFit = source.byteCount() <= std::size_t(std::numeric_limits<std::int32_t>::max());
    for (; offsetsFit && x + lanes <= xs.size(); x += lanes) {
        if (!sampleFour(source, columns, rows, xs.data() + x, ys.data() + x, out + 3 * x)) {
            for (int l = 0; l < lanes; ++l)
                sampleWrapped(source, xs[x + l], ys[x + l], out + 3 * (x + l));
        }
    }
    for (; x < xs.size(); ++x)
        sampleWrapped(source, xs[x], ys[x], out + 3 * x);
}

// The distance from the centre, for offsets of these sizes.
inline float distance(float dx, float dy)
{
    return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

// The polar angle from the arc tangent a of y / x, by the side x is on.
inline float angleOnSide(float a, bool xPositive)
{
    return xPositive ? a : static_cast<float>(a + M_PI);
}

// Where each destination column falls about the source's centre.
struct ColumnKeys {
    explicit ColumnKeys(const MirrorAxis& axis)
        : key(std::size_t(axis.count()))
        , after(std::size_t(axis.count()))
    {
        for (int x = 0; x < axis.count(); ++x) {
            key[std::size_t(x)] = axis.key(x);
            after[std::size_t(x)] = axis.after(x);
        }
    }
    std::vector<int> key;
    std::vector<std::uint8_t> after;
};

// A destination laid out about the source's centre (cx, cy).
struct Centred {
    Centred(float centreX, float centreY, const Bitmap24& destination)
        : cx(centreX)
        , cy(centreY)
        , cols(cx, destination.width())
        , rows(cy, destination.height())
        , columns(cols)
    {
    }
    float cx;
    float cy;
    MirrorAxis cols;
    MirrorAxis rows;
    ColumnKeys columns;
};

// Runs `positions(layout, rowKey, RowPositions&)` for every pair of mirrored
// rows of the destination, then samples the source for both rows; the pairs
// are shared among threads. The centre is a function of the source's size.
template <typename Centre, typename Positions>
void distort(const Bitmap24& source, Bitmap24& destination, Centre centre, Positions positions)
{
    if (&source == &destination) {
        const Bitmap24 copy = source;
        distort(copy, destination, centre, positions);
        return;
    }
    if (source.empty())
        return;
    const auto [cx, cy] = centre(source.width(), source.height());
    const Centred layout(cx, cy, destination);
    const int width = destination.width();
    const std::size_t pixels = std::size_t(width) * std::size_t(destination.height());
    EachRow(layout.rows.keys(), WorkersFor(pixels, layout.rows.keys()), [&](int key) {
        const int first = layout.rows.first(key);
        const int second = layout.rows.second(key);
        if (first < 0 && second < 0)
            return;
        thread_local RowPositions at;
        at.resize(width);
        positions(layout, key, at);
        if (first >= 0)
            sampleRow(source, destination.row(first), at.firstX, at.firstY);
        if (second >= 0)
            sampleRow(source, destination.row(second), at.secondX, at.secondY);
    });
}

} // namespace

void TvopPaintFX::FishEye(const Bitmap24& source, Bitmap24& destination, double amount) const
{
    const float bigR = static_cast<float>(amount * destination.width());
    const auto centre = [](int w, int h) {
        return std::pair { static_cast<float>(w / 2.0), static_cast<float>(h / 2.0) };
    };
    distort(source, destination, centre, [&](const Centred& layout, int rowKey, RowPositions& at) {
        const auto& [cx, cy, cols, rows, columns] = layout;
        // The lens moves a pixel along its ray from the centre: the offset
        // (tx, ty) of its source from the centre, by the sizes of dx and dy.
        const float dy = rows.size(rowKey);
        const std::size_t keys = std::size_t(cols.keys());
        thread_local std::vector<double> tx;
        thread_local std::vector<double> ty;
        thread_local std::vector<std::uint8_t> onRim;
        tx.assign(keys, 0);
        ty.assign(keys, 0);
        onRim.assign(keys, 0);
        for (std::size_t k = 0; k < keys; ++k) {
            const float dx = cols.size(int(k));
            const float r = distance(dx, dy);
            if (r == 0)
                continue;
            const double rim = 1.0 - static_cast<double>(r) / bigR;
            onRim[k] = rim == 0;
            if (onRim[k])
                continue;
            const float q = static_cast<float>((1.0 / rim - 1.0) * (static_cast<double>(bigR) / 2));
            tx[k] = static_cast<double>(dx) * q / r;
            ty[k] = static_cast<double>(dy) * q / r;
        }
        const int first = rows.first(rowKey);
        const int second = rows.second(rowKey);
        for (std::size_t x = 0; x < columns.key.size(); ++x) {
            const std::size_t k = std::size_t(columns.key[x]);
            if (onRim[k]) {
                // On the lens's rim the mapping runs off to infinity; the
                // pixel shows the source at its own place instead.
                at.firstX[x] = at.secondX[x] = static_cast<float>(x);
                at.firstY[x] = static_cast<float>(first);
                at.secondY[x] = static_cast<float>(second);
                continue;
            }
            at.firstX[x] = at.secondX[x] = static_cast<float>(cx + (columns.after[x] ? tx[k] : -tx[k]));
            at.firstY[x] = static_cast<float>(cy - ty[k]);
            at.secondY[x] = static_cast<float>(cy + ty[k]);
        }
    });
}

float TvopPaintFX::PolarAngle(float x, float y)
{
    if (x == 0)
        return y > 0 ? halfPiSingle : -halfPiSingle;
    return angleOnSide(static_cast<float>(std::atan(static_cast<double>(y) / x)), x > 0);
}

void TvopPaintFX::Twist(const Bitmap24& source, Bitmap24& destination, int depth) const
{
    // Depth divides the distance; below 1 there is no twist to make.
    if (depth < 1)
        return;
    const auto centre = [](int w, int h) {
        return std::pair { static_cast<float>((w - 1) / 2.0), static_cast<float>((h - 1) / 2.0) };
    };
    distort(source, destination, centre, [&](const Centred& layout, int rowKey, RowPositions& at) {
        const auto& [cx, cy, cols, rows, columns] = layout;
        // By the sizes of dx and dy: the distance, the turn it brings, and the
        // arc tangent of |dy| / |dx|, which each quadrant takes with its sign.
        const float dy = rows.size(rowKey);
        const std::size_t keys = std::size_t(cols.keys());
        thread_local std::vector<float> r;
        thread_local std::vector<double> turn;
        thread_local std::vector<float> slope;
        r.resize(keys);
        turn.resize(keys);
        slope.resize(keys);
        for (std::size_t k = 0; k < keys; ++k) {
            const float dx = cols.size(int(k));
            r[k] = distance(dx, dy);
            turn[k] = static_cast<double>(r[k]) / depth;
            if (dx != 0)
                slope[k] = static_cast<float>(std::atan(static_cast<double>(dy) / dx));
        }
        // The angle each pixel of a row turns to, then the offsets of all at once.
        const std::size_t width = columns.key.size();
        thread_local std::vector<float> phi;
        thread_local std::vector<float> length;
        thread_local std::vector<float> u;
        thread_local std::vector<float> v;
        for (std::vector<float>* buffer : { &phi, &length, &u, &v })
            buffer->resize(width);
        const auto row = [&](bool below, std::vector<float>& sx, std::vector<float>& sy) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t k = std::size_t(columns.key[x]);
                const bool right = columns.after[x];
                length[x] = r[k];
                float angle;
                if (cols.size(int(k)) == 0)
                    angle = below && dy > 0 ? halfPiSingle : -halfPiSingle;
                else
                    angle = angleOnSide(right == below ? slope[k] : -slope[k], right);
                // At the centre the offset is 0 whatever the angle.
                phi[x] = r[k] == 0 ? 0 : static_cast<float>(static_cast<double>(angle) - turn[k] + halfPiSingle);
            }
            OffsetsAt(phi.data(), length.data(), width, u.data(), v.data());
            for (std::size_t x = 0; x < width; ++x) {
                sx[x] = static_cast<float>(static_cast<double>(u[x]) + cx);
                sy[x] = static_cast<float>(static_cast<double>(v[x]) + cy);
            }
        };
        if (rows.first(rowKey) >= 0)
            row(false, at.firstX, at.firstY);
        if (rows.second(rowKey) >= 0)
            row(true, at.secondX, at.secondY);
    });
}

} // namespace images
