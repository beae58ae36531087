/*
 * One table ties each level character to its tile, cell code, paint key and palette place, and two
 * linear searches find an entry by character or by key.
 */
#include "legend.h"

const std::array<LevelCharacter, 10> legend = {{
    {'1', tileFood1, Food1, '1', 0},
    {'2', tileFood2, Food2, '2', 32},
    {'3', tileFood3, Food3, '3', 64},
    {'4', tileFood4, Food4, '4', 96},
    {'#', tileBlockWall, Wall, '5', 128},
    {'%', tileBrickWall, Wall, '6', 160},
    {'&', tilePoop, Poop, '7', 192},
    {'!', tileTreeWall, Wall, '8', 224},
    {':', tileRockWall, Wall, '9', 256},
    {'.', tileEmpty, Empty, '0', 290}, // Kept: two pixels below the spacing of the others
}};

// The result points into the table itself, so it stays valid and is not the caller's to free.
const LevelCharacter* legendOfCharacter(char character) {
    for (const auto& entry : legend)
        if (entry.character == character) return &entry;
    return nullptr;
}

const LevelCharacter* legendOfPaintKey(const std::string& key) {
    // Refuses empty and longer key strings, so key[0] below is the whole key.
    if (key.size() != 1) return nullptr;
    for (const auto& entry : legend)
        if (entry.paintKey == key[0]) return &entry;
    return nullptr;
}
