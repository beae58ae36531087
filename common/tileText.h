// The game's pictures as text: one letter per pixel, "a" = attribute 0 ... "p" = attribute 15.
// The build makes the table from tiles.txt, so the programs need no data file when they run.
#pragma once

#include "geometry.h"

#include <array>
#include <string_view>

constexpr int gameTileCount = 19;  // tiles in the tile text
constexpr int titleRowCount = 24;  // title rows after the tiles
constexpr int titleRowLength = 32; // title cells per row
constexpr int tileTextRowCount = gameTileCount * tileSize + titleRowCount;

// 380 tile rows (tile k is rows 20k..20k+19), then the 24 title rows.
extern const std::array<std::string_view, tileTextRowCount> tileText;
