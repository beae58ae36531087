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

constexpr int fieldPixels = fieldSize * tileSize;       // the playfield's width and height
constexpr int fieldRight = fieldLeft + fieldPixels - 1; // its last pixel column

// A box of pixels, both corners inside it.
struct PixelBox {
    int left, top, right, bottom;
};
constexpr PixelBox cellBox(int x, int y) {
    return {cellLeft(x), cellTop(y), cellLeft(x) + tileSize - 1, cellTop(y) + tileSize - 1};
}

// A worm's panel beside the playfield, 60 pixels wide: its colour in one corner, and the icons of
// the foods it has eaten, in columns of 23 from the other corner inwards.
struct PanelPlace {
    PixelBox colourBox;
    PixelBox icons;                  // cleared when the worm reaches its top pace
    int firstIconLeft, firstIconTop; // the corner the icons start from
    int iconStep;                    // +tileSize from the top left, -tileSize from the bottom right
};
constexpr int iconsInColumn = 23;
constexpr PanelPlace magentaPanel{{0, 460, 59, 479}, {0, 0, 59, 459}, 0, 0, tileSize};
constexpr PanelPlace cyanPanel{{580, 0, 639, 19}, {580, 20, 639, 479}, 620, 460, -tileSize};
// The top left pixel of the n-th icon (0 first) in a panel.
constexpr CellPosition iconPlace(const PanelPlace& panel, int n) {
    return {panel.firstIconLeft + panel.iconStep * (n / iconsInColumn),
            panel.firstIconTop + panel.iconStep * (n % iconsInColumn)};
}

// The round end's results over the wiped playfield: for each worm a box at its own top, a stripe
// of its colour and its head (or the dead head) on grey; its total in its own text row.
constexpr PixelBox resultStripe{fieldLeft, 0, fieldLeft + 9, 59}; // from the worm's top
constexpr PixelBox resultHeadBox{fieldLeft + 11, 0, fieldLeft + 59, 59};
constexpr CellPosition resultHead{fieldLeft + 20, 20};
constexpr int resultTotalColumn = 21;
