/*
 * Turns a tile's text into a square icon of a given size: iconPixels decodes the letters and
 * clears the floor around the picture, and iconImage enlarges that grid into the middle of the
 * result.
 */
#include "icon.h"

#include "tileText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace {
constexpr std::uint8_t floorAttribute = 8;

// The tile text's attributes, with the floor reached from the tile's edge see-through.
std::array<std::array<std::uint8_t, tileSize>, tileSize> iconPixels(Tile tile) {
    std::array<std::array<std::uint8_t, tileSize>, tileSize> pixels{};
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x)
            pixels[y][x] = std::uint8_t(tileText[std::size_t(tile * tileSize + y)][x] - 'a');
    // A flood fill from the tile's edge inwards; floor that the picture encloses is not reached
    // and keeps its colour.
    std::vector<std::pair<int, int>> open;
    for (int i = 0; i < tileSize; ++i)
        for (auto cell : {std::pair{i, 0}, {i, tileSize - 1}, {0, i}, {tileSize - 1, i}})
            open.push_back(cell);
    while (!open.empty()) {
        auto [x, y] = open.back();
        open.pop_back();
        // Neighbours are pushed unchecked, so this must come before the pixel is read.
        if (x < 0 || y < 0 || x >= tileSize || y >= tileSize) continue;
        if (pixels[y][x] != floorAttribute) continue;
        // A cleared pixel no longer matches the floor, so places pushed twice are skipped and the
        // loop ends.
        pixels[y][x] = iconClear;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            open.push_back({x + dx, y + dy});
    }
    return pixels;
}
} // namespace

TileImage iconImage(Tile tile, int size) {
    auto pixels = iconPixels(tile);
    int scale = std::max(1, size / tileSize);
    // Size 64 gives scale 3 and offset 2; size 16 gives scale 1 and offset -2, which shows tile
    // pixels 2 to 17.
    int offset = (size - tileSize * scale) / 2; // negative: the middle of the tile
    TileImage image{size, size, {}};
    image.pixels.reserve(std::size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Division rounds towards zero, so padding just before the tile would count as pixel
            // 0; taking 1 off makes it negative: with offset 2 and scale 3, x = 0 gives -1.
            int tx = (x - offset) / scale - (x < offset), ty = (y - offset) / scale - (y < offset);
            bool inside = tx >= 0 && ty >= 0 && tx < tileSize && ty < tileSize;
            image.pixels.push_back(inside ? pixels[ty][tx] : iconClear);
        }
    return image;
}
