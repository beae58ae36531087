// The level characters: what each means on the playfield, in the game and in the editor.
#pragma once

#include "tileNames.h"

#include <array>
#include <cstdint>
#include <string>

// What a playfield cell holds; the numbers are those of the game's cell codes.
enum CellCode : std::int16_t {
    Empty = 0,
    MagentaWorm = 1,
    CyanWorm = 2,
    Wall = 3,
    Food1 = 11,
    Food2 = 12,
    Food3 = 13,
    Food4 = 14,
    Hole = 15,
    Poop = 20,
};

struct LevelCharacter {
    char character; // as a level file holds it
    Tile tile;      // drawn on its cell by the game and the editor
    CellCode code;  // what the game's playfield holds there
    char paintKey;  // the editor's digit key that paints it
    int paletteTop; // the top of its tile in the editor's left panel
};

// The ten level characters, in the order of the editor's panel (keys 1 to 9, then 0).
extern const std::array<LevelCharacter, 10> legend;
// nullptr for any other character: it draws nothing and leaves its cell Empty.
const LevelCharacter* legendOfCharacter(char character);
// nullptr unless the key is one of the ten digit keys.
const LevelCharacter* legendOfPaintKey(const std::string& key);
