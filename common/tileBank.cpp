/*
 * Lists the tiles each program needs and fills a bank with their pictures by drawing them in a
 * column on the screen and capturing them back.
 */
#include "tileBank.h"

#include "tileText.h"

std::vector<Tile> gameTiles() {
    std::vector<Tile> tiles;
    for (int k = 0; k < gameTileCount; ++k) tiles.push_back(Tile(k));
    return tiles;
}

std::vector<Tile> editorTiles() {
    std::vector<Tile> tiles;
    for (Tile t : gameTiles())
        if (t != tileDeadBody && t != tileHole) tiles.push_back(t);
    return tiles;
}

void buildTileBank(TileBank& bank, const std::vector<Tile>& tiles) {
    for (size_t i = 0; i < tiles.size(); ++i) {
        // All 19 tiles take 380 pixel rows, which fit the 480 of the screen.
        int top = int(i) * tileSize;
        for (int row = 0; row < tileSize; ++row) {
            std::string_view letters = tileText[tiles[i] * tileSize + row];
            for (int column = 0; column < tileSize; ++column)
                setPixel(column, top + row, letters[column] - 'a');
        }
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
        int top = int(i) * tileSize;
        // Stored under the tile's own number, not its place in the list, because the editor's list
        // leaves two tiles out.
        bank.tiles[tiles[i]] = captureTile(0, top, tileSize - 1, top + tileSize - 1);
    }
}

void hideColours() {
    // Entry 0 is left as it is.
    for (int a = 1; a <= 15; ++a) setPaletteEntry(a, 0);
}
