// The tile bank: the pictures of the tile text, drawn out of sight and captured from the screen.
#pragma once

#include "platform.h"

#include <array>
#include <vector>

enum Tile : int {
    tileMagentaHeadLeft,
    tileMagentaHeadRight,
    tileMagentaBody,
    tileCyanHeadLeft,
    tileCyanHeadRight,
    tileCyanBody,
    tileBlockWall,
    tileFood1,
    tileFood2,
    tileFood3,
    tileFood4,
    tilePoop,
    tileEmpty,
    tileDeadHead,
    tileBrickWall,
    tileDeadBody,
    tileTreeWall,
    tileRockWall,
    tileHole,
};

struct TileBank {
    std::array<TileImage, 19> tiles; // indexed by Tile; tiles a program does not build stay empty
    TileImage blinkImage;            // the blinking item's picture
    TileImage eatenIcon;             // the food a worm has just eaten, 19 x 19

    const TileImage& operator[](Tile tile) const { return tiles[tile]; }
};

// Every tile of the game, in tile-text order.
std::vector<Tile> gameTiles();
// The editor's 17: the game's tiles without tileDeadBody and tileHole.
std::vector<Tile> editorTiles();

// Draws the given tiles pixel by pixel one below the other at x 0..19 (the i-th of them on rows
// 20i..20i+19) and captures each into the bank. The drawing stays on the screen.
void buildTileBank(TileBank& bank, const std::vector<Tile>& tiles);

// The level character's tile, or -1 for a character that draws nothing.
int tileOfLevelCharacter(char c);
