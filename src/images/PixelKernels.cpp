#include "images/PixelKernels.h"

#include <immintrin.h>

namespace images::kernels {

namespace {

std::uint8_t clampByte(int v)
{
    return static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
}

// The plain versions, also used for the pixels after the last whole block.
void grayPlain(std::uint8_t* p, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i, p += 3) {
        const int n = 30 * p[0] + 59 * p[1] + 11 * p[2];
        const int q = n / 100;
        const int r = n - 100 * q;
        // Up when the rest is above a half, or exactly a half and q is odd.
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(q + (r + (q & 1) > 50));
    }
}

void solarizePlain(const std::uint8_t* s, std::uint8_t* d, std::size_t pixels, int threshold)
{
    for (std::size_t i = 0; i < pixels; ++i, s += 3, d += 3) {
        const std::uint8_t flip = (s[0] + s[1] + s[2]) / 3 > threshold ? 255 : 0;
        d[0] = s[0] ^ flip;
        d[1] = s[1] ^ flip;
        d[2] = s[2] ^ flip;
    }
}

void saturatePlain(std::uint8_t* p, std::size_t pixels, int amount)
{
    for (std::size_t i = 0; i < pixels; ++i, p += 3) {
        const int g = (p[0] + p[1] + p[2]) / 3;
        for (int k = 0; k < 3; ++k)
            p[k] = clampByte(g + ((p[k] - g) * amount) / 255);
    }
}

void contrastPlain(std::uint8_t* p, std::size_t count, int amount)
{
    for (std::size_t i = 0; i < count; ++i) {
        const int c = p[i];
        const int d = ((c > 127 ? c - 127 : 127 - c) * amount) / 255;
        p[i] = clampByte(c > 127 ? c + d : c - d);
    }
}

// Shuffle masks that gather one channel of 16 pixels (48 bytes in three
// 16-byte lanes) into one register, and that spread 16 per-pixel bytes back over
// the three bytes of each pixel.
struct Masks {
    alignas(16) std::uint8_t gather[3][3][16]; // [channel][register]
    alignas(16) std::uint8_t spread[3][16]; // [register]
    // Pixels 0-7 (half 0) or 8-15 (half 1) as byte pairs (B, G) or (R, 0); half h
    // lies in registers h and h + 1.
    alignas(16) std::uint8_t pairs[2][2][2][16]; // [0 blue-green, 1 red][half][register − half]
    Masks()
    {
        for (int kind = 0; kind < 2; ++kind)
            for (int h = 0; h < 2; ++h)
                for (int v = 0; v < 2; ++v)
                    for (int l = 0; l < 16; ++l) {
                        const int j = 8 * h + l / 2;
                        const int t = kind == 0 ? 3 * j + l % 2 : 3 * j + 2;
                        const bool used = (kind == 0 || l % 2 == 0) && t / 16 == h + v;
                        pairs[kind][h][v][l] = used ? std::uint8_t(t % 16) : 0x80;
                    }
        for (int k = 0; k < 3; ++k)
            for (int v = 0; v < 3; ++v)
                for (int j = 0; j < 16; ++j) {
                    const int t = 3 * j + k;
                    gather[k][v][j] = t / 16 == v ? std::uint8_t(t % 16) : 0x80;
                }
        for (int v = 0; v < 3; ++v)
            for (int l = 0; l < 16; ++l)
                spread[v][l] = std::uint8_t((16 * v + l) / 3);
    }
};

const Masks masks;

#define AVX2 __attribute__((target("avx2"), always_inline)) inline
#define AVX2_ENTRY __attribute__((target("avx2")))

// The same 16-byte mask in both halves of the register.
AVX2 __m256i mask(const std::uint8_t* m)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(m)));
}

AVX2 __m256i gatherChannel(int k, const __m256i v[3])
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(v[0], mask(masks.gather[k][0])),
                               _mm256_shuffle_epi8(v[1], mask(masks.gather[k][1]))),
        _mm256_shuffle_epi8(v[2], mask(masks.gather[k][2])));
}

// 32 pixels as two blocks of 16, one in each half of the registers: the
// byte shuffles work within halves, so each half holds a whole block.
AVX2 void load96(const std::uint8_t* p, __m256i v[3])
{
    for (int i = 0; i < 3; ++i)
        v[i] = _mm256_loadu2_m128i(
            reinterpret_cast<const __m128i*>(p + 48 + 16 * i), reinterpret_cast<const __m128i*>(p + 16 * i));
}

AVX2 void store96(std::uint8_t* p, const __m256i v[3])
{
    for (int i = 0; i < 3; ++i)
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 48 + 16 * i), reinterpret_cast<__m128i*>(p + 16 * i), v[i]);
}

// (B + G + R) div 3 of 16 pixels, as 16-bit lanes (low and high halves).
AVX2 void thirdOfSums(const __m256i v[3], __m256i& low, __m256i& high)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i b = gatherChannel(0, v), g = gatherChannel(1, v), r = gatherChannel(2, v);
    low = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(g, zero)), _mm256_unpacklo_epi8(r, zero));
    high = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(g, zero)), _mm256_unpackhi_epi8(r, zero));
    const __m256i third = _mm256_set1_epi16(21846); // (s · 21846) >> 16 = s div 3 for s <= 765
    low = _mm256_mulhi_epu16(low, third);
    high = _mm256_mulhi_epu16(high, third);
}

AVX2 __m256i pairsOf(const __m256i v[3], int kind, int h)
{
    return _mm256_or_si256(_mm256_shuffle_epi8(v[h], mask(masks.pairs[kind][h][0])),
        _mm256_shuffle_epi8(v[h + 1], mask(masks.pairs[kind][h][1])));
}

AVX2_ENTRY void grayAvx2(std::uint8_t* p, std::size_t blocks)
{
    const __m256i one = _mm256_set1_epi16(1), fifty = _mm256_set1_epi16(50), hundred = _mm256_set1_epi16(100);
    const __m256i weightsBG = _mm256_set1_epi16(30 | (59 << 8));
    const __m256i weightsR = _mm256_set1_epi16(11);
    for (std::size_t i = 0; i < blocks; ++i, p += 96) {
        __m256i v[3];
        load96(p, v);
        __m256i q[2];
        for (int h = 0; h < 2; ++h) {
            // 30·B + 59·G and 11·R as sums of byte pairs.
            const __m256i n = _mm256_add_epi16(
                _mm256_maddubs_epi16(pairsOf(v, 0, h), weightsBG), _mm256_maddubs_epi16(pairsOf(v, 1, h), weightsR));
            // n div 100 = (n · 5243) >> 19 for n <= 25500.
            __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(n, _mm256_set1_epi16(5243)), 3);
            const __m256i rest = _mm256_sub_epi16(n, _mm256_mullo_epi16(quotient, hundred));
            const __m256i up = _mm256_cmpgt_epi16(_mm256_add_epi16(rest, _mm256_and_si256(quotient, one)), fifty);
            q[h] = _mm256_sub_epi16(quotient, up);
        }
        const __m256i gray = _mm256_packus_epi16(q[0], q[1]);
        for (int k = 0; k < 3; ++k)
            v[k] = _mm256_shuffle_epi8(gray, mask(masks.spread[k]));
        store96(p, v);
    }
}

AVX2_ENTRY void solarizeAvx2(const std::uint8_t* s, std::uint8_t* d, std::size_t blocks, int threshold)
{
    const __m256i limit = _mm256_set1_epi16(static_cast<short>(threshold));
    for (std::size_t i = 0; i < blocks; ++i, s += 96, d += 96) {
        __m256i v[3];
        load96(s, v);
        __m256i low, high;
        thirdOfSums(v, low, high);
        const __m256i flip = _mm256_packs_epi16(_mm256_cmpgt_epi16(low, limit), _mm256_cmpgt_epi16(high, limit));
        for (int k = 0; k < 3; ++k)
            v[k] = _mm256_xor_si256(v[k], _mm256_shuffle_epi8(flip, mask(masks.spread[k])));
        store96(d, v);
    }
}

// x × amount div 255 for 0 <= x <= 255 as the high half of x × magic, with
// magic = ⌈amount × 65536 / 255⌉ (exact for every byte); amount 255 is x itself.
struct Scale {
    __m256i magic;
    bool whole;
};

AVX2 Scale scaleFor(int amount)
{
    return { _mm256_set1_epi16(static_cast<short>((amount * 65536 + 254) / 255)), amount == 255 };
}

// One register of bytes c against levels g: base ± (|c − g| × amount) div 255
// with the sign of c − g, clamped to a byte; the base is g (saturation) or c
// itself (contrast). Byte arithmetic that saturates does the clamping.
AVX2 __m256i spreadBytes(__m256i c, __m256i g, const Scale& scale, bool fromByte)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i distance = _mm256_or_si256(_mm256_subs_epu8(c, g), _mm256_subs_epu8(g, c));
    __m256i d = distance;
    if (!scale.whole)
        d = _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(distance, zero), scale.magic),
            _mm256_mulhi_epu16(_mm256_unpackhi_epi8(distance, zero), scale.magic));
    const __m256i base = fromByte ? c : g;
    const __m256i up = _mm256_cmpeq_epi8(_mm256_max_epu8(c, g), c);
    return _mm256_blendv_epi8(_mm256_subs_epu8(base, d), _mm256_adds_epu8(base, d), up);
}

AVX2_ENTRY void saturateAvx2(std::uint8_t* p, std::size_t blocks, int amount)
{
    const Scale a = scaleFor(amount);
    for (std::size_t i = 0; i < blocks; ++i, p += 96) {
        __m256i v[3];
        load96(p, v);
        __m256i low, high;
        thirdOfSums(v, low, high);
        const __m256i g = _mm256_packus_epi16(low, high);
        for (int k = 0; k < 3; ++k)
            v[k] = spreadBytes(v[k], _mm256_shuffle_epi8(g, mask(masks.spread[k])), a, false);
        store96(p, v);
    }
}

AVX2_ENTRY void contrastAvx2(std::uint8_t* p, std::size_t blocks, int amount)
{
    const Scale a = scaleFor(amount);
    const __m256i pivot = _mm256_set1_epi8(127);
    for (std::size_t i = 0; i < blocks; ++i, p += 32) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), spreadBytes(c, pivot, a, true));
    }
}

// Asked on first use: static constructors may run before the processor's
// features are known, unless asked for explicitly.
const bool vectors = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

} // namespace

void grayPixels(std::uint8_t* bgr, std::size_t pixels)
{
    const std::size_t blocks = vectors ? pixels / 32 : 0;
    if (blocks)
        grayAvx2(bgr, blocks);
    grayPlain(bgr + 96 * blocks, pixels - 32 * blocks);
}

void solarizePixels(const std::uint8_t* source, std::uint8_t* destination, std::size_t pixels, int threshold)
{
    const std::size_t blocks = vectors ? pixels / 32 : 0;
    if (blocks)
        solarizeAvx2(source, destination, blocks, threshold);
    solarizePlain(source + 96 * blocks, destination + 96 * blocks, pixels - 32 * blocks, threshold);
}

void saturatePixels(std::uint8_t* bgr, std::size_t pixels, int amount)
{
    const std::size_t blocks = vectors ? pixels / 32 : 0;
    if (blocks)
        saturateAvx2(bgr, blocks, amount);
    saturatePlain(bgr + 96 * blocks, pixels - 32 * blocks, amount);
}

void contrastBytes(std::uint8_t* bytes, std::size_t count, int amount)
{
    const std::size_t blocks = vectors ? count / 32 : 0;
    if (blocks)
        contrastAvx2(bytes, blocks, amount);
    contrastPlain(bytes + 32 * blocks, count - 32 * blocks, amount);
}

} // namespace images::kernels
