// Where the playfield lies on the 640 x 480 screen, for the game, the editor and the level files.
#pragma once

constexpr int fieldSize = 24; // cells per side: the rows of a level and the characters of a row
constexpr int tileSize = 20;  // pixels per side of a cell and of the tile drawn on it
constexpr int fieldLeft = 80; // the playfield's left edge; it spans the screen's whole height

// The top-left pixel of cell (x, y).
constexpr int cellLeft(int x) {
    return fieldLeft + tileSize * x;
}
constexpr int cellTop(int y) {
    return tileSize * y;
}

// The worms' fixed start cells, which the editor marks and never paints.
struct CellPosition {
    int x, y;
    bool operator==(const CellPosition&) const = default;
};
constexpr CellPosition magentaStart{3, 3};
constexpr CellPosition cyanStart{20, 20};

// The cell under a screen pixel; {-1, -1} off the playfield.
constexpr CellPosition cellAtPixel(int x, int y) {
    int across = x - fieldLeft, down = y;
    if (across < 0 || down < 0 || across >= fieldSize * tileSize || down >= fieldSize * tileSize)
        return {-1, -1};
    return {across / tileSize, down / tileSize};
}
