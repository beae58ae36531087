// The tile bank: the pictures of the tile text, drawn out of sight and captured from the screen.
#pragma once

#include "platform.h"
#include "tileNames.h"
#include "tileText.h"

#include <array>
#include <vector>

struct TileBank {
    // Indexed by Tile; tiles a program does not build stay empty.
    std::array<TileImage, gameTileCount> tiles;
    TileImage blinkImage; // the blinking item's picture
    TileImage eatenIcon;  // the food a worm has just eaten, 19 x 19

    const TileImage& operator[](Tile tile) const { return tiles[tile]; }
};

// Every tile of the game, in tile-text order.
std::vector<Tile> gameTiles();
// The editor's 17: the game's tiles without tileDeadBody and tileHole.
std::vector<Tile> editorTiles();

// Draws the given tiles pixel by pixel one below the other at x 0..19 (the i-th of them on rows
// 20i..20i+19) and captures each into the bank. The drawing stays on the screen.
void buildTileBank(TileBank& bank, const std::vector<Tile>& tiles);

// Attributes 1-15 shown black: what is drawn stays out of sight until resetPalette().
void hideColours();
