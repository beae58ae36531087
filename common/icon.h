// The programs' icons: each program's tile, with the dark-grey floor reached from its edge
// see-through. The window shows it, and the installed icons are made from it.
#pragma once

#include "platform.h"
#include "tileNames.h"

constexpr Tile gameIcon = tileMagentaHeadRight;
constexpr Tile editorIcon = tileTreeWall;
constexpr int windowIconSize = 64;

// The icon `size` pixels square: the tile enlarged by the largest whole number that fits, so
// every pixel stays square, in the middle of see-through padding; below the tile's own size,
// the middle of the tile.
TileImage iconImage(Tile tile, int size);
