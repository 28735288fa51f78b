#include "platform/codecs/ColourMap.h"

#include <algorithm>
#include <unordered_map>

namespace codecs {

namespace {

std::uint32_t keyOf(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

// The picture's colours in order of first appearance, or nothing when there
// are more than `limit` of them.
bool distinctColours(const BgrView& image, int limit, std::vector<std::uint32_t>& colours)
{
    std::vector<std::uint64_t> seen(std::size_t(1) << 18, 0);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 3) {
            const std::uint32_t key = keyOf(p);
            std::uint64_t& word = seen[key >> 6];
            const std::uint64_t bit = std::uint64_t(1) << (key & 63);
            if (!(word & bit)) {
                word |= bit;
                colours.push_back(key);
                if (int(colours.size()) > limit)
                    return false;
            }
        }
    }
    return true;
}

IndexedImage exactColours(const BgrView& image, const std::vector<std::uint32_t>& colours)
{
    IndexedImage result;
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    for (std::uint32_t key : colours) {
        indexOf.emplace(key, std::uint8_t(result.palette.size()));
        result.palette.push_back({ std::uint8_t(key), std::uint8_t(key >> 8), std::uint8_t(key >> 16) });
    }
    result.indices.resize(std::size_t(image.width) * image.height);
    std::uint8_t* out = result.indices.data();
    std::uint32_t lastKey = 0xFFFFFFFF;
    std::uint8_t lastIndex = 0;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 3) {
            const std::uint32_t key = keyOf(p);
            if (key != lastKey) {
                lastKey = key;
                lastIndex = indexOf.at(key);
            }
            *out++ = lastIndex;
        }
    }
    return result;
}

// A cell of the 32 × 32 × 32 colour grid with the pixels that fall in it.
struct Cell {
    std::uint8_t pos[3]; // blue, green, red cell coordinates 0..31
    std::uint64_t count;
    std::uint64_t sum[3];
};

struct Box {
    std::size_t begin, end; // range of cells
    int axis; // the longest side
    int extent; // its length in cells
    std::uint64_t count;
};

Box makeBox(std::vector<Cell>& cells, std::size_t begin, std::size_t end)
{
    int lo[3] = { 31, 31, 31 };
    int hi[3] = { 0, 0, 0 };
    std::uint64_t count = 0;
    for (std::size_t i = begin; i < end; ++i) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min<int>(lo[a], cells[i].pos[a]);
            hi[a] = std::max<int>(hi[a], cells[i].pos[a]);
        }
        count += cells[i].count;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis])
            axis = a;
    return { begin, end, axis, hi[axis] - lo[axis], count };
}

IndexedImage medianCut(const BgrView& image, int maxColours)
{
    std::vector<Cell> grid(32768);
    for (int i = 0; i < 32768; ++i)
        grid[i] = { { std::uint8_t(i & 31), std::uint8_t((i >> 5) & 31), std::uint8_t(i >> 10) }, 0, { 0, 0, 0 } };
    auto cellOf = [](const std::uint8_t* p) { return (p[0] >> 3) | ((p[1] >> 3) << 5) | ((p[2] >> 3) << 10); };
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 3) {
            Cell& c = grid[cellOf(p)];
            ++c.count;
            c.sum[0] += p[0];
            c.sum[1] += p[1];
            c.sum[2] += p[2];
        }
    }
    std::vector<Cell> cells;
    for (const Cell& c : grid)
        if (c.count)
            cells.push_back(c);

    std::vector<Box> boxes { makeBox(cells, 0, cells.size()) };
    while (int(boxes.size()) < maxColours) {
        // Split the box whose pixels spread furthest along one side.
        std::size_t pick = boxes.size();
        std::uint64_t best = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const std::uint64_t score = std::uint64_t(boxes[i].extent) * boxes[i].count;
            if (boxes[i].end - boxes[i].begin > 1 && boxes[i].extent > 0 && score >= best) {
                best = score;
                pick = i;
            }
        }
        if (pick == boxes.size())
            break;
        const Box box = boxes[pick];
        const int axis = box.axis;
        std::sort(cells.begin() + box.begin, cells.begin() + box.end,
            [axis](const Cell& a, const Cell& b) { return a.pos[axis] < b.pos[axis]; });
        std::uint64_t running = 0;
        std::size_t cut = box.begin + 1;
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            running += cells[i].count;
            cut = i + 1;
            if (running * 2 >= box.count)
                break;
        }
        boxes[pick] = makeBox(cells, box.begin, cut);
        boxes.push_back(makeBox(cells, cut, box.end));
    }

    IndexedImage result;
    for (const Box& b : boxes) {
        std::uint64_t sum[3] = { 0, 0, 0 };
        for (std::size_t i = b.begin; i < b.end; ++i)
            for (int a = 0; a < 3; ++a)
                sum[a] += cells[i].sum[a];
        std::array<std::uint8_t, 3> colour;
        for (int a = 0; a < 3; ++a)
            colour[a] = std::uint8_t((sum[a] + b.count / 2) / b.count);
        result.palette.push_back(colour);
    }
    // Every occupied cell maps to the entry nearest to its mean colour.
    std::vector<std::uint8_t> cellIndex(32768, 0);
    for (const Cell& c : cells) {
        int mean[3];
        for (int a = 0; a < 3; ++a)
            mean[a] = int(c.sum[a] / c.count);
        int bestDistance = 1 << 30;
        for (std::size_t i = 0; i < result.palette.size(); ++i) {
            int d = 0;
            for (int a = 0; a < 3; ++a) {
                const int e = mean[a] - result.palette[i][a];
                d += e * e;
            }
            if (d < bestDistance) {
                bestDistance = d;
                cellIndex[c.pos[0] | (c.pos[1] << 5) | (c.pos[2] << 10)] = std::uint8_t(i);
            }
        }
    }
    result.indices.resize(std::size_t(image.width) * image.height);
    std::uint8_t* out = result.indices.data();
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 3)
            *out++ = cellIndex[cellOf(p)];
    }
    return result;
}

} // namespace

IndexedImage reduceColours(const BgrView& image, int maxColours)
{
    maxColours = std::clamp(maxColours, 2, 256);
    std::vector<std::uint32_t> colours;
    if (distinctColours(image, maxColours, colours))
        return exactColours(image, colours);
    return medianCut(image, maxColours);
}

} // namespace codecs
