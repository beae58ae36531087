// The editor's state and operations: one record for the whole run, plain functions on it.
#pragma once

#include "levelFile.h"
#include "platform.h"
#include "tileBank.h"

#include <array>
#include <string>

struct EditorState {
    LevelFile level;      // the level being edited: levelRows and levelTitle
    int cursorColumn = 0; // the cell under the cursor, 0-23
    int cursorRow = 0;
    int paintMode = 0;     // 1 while every arrow key paints currentKey's character
    char currentKey = '0'; // the digit key that paint mode lays down
    TileBank bank;
    TileImage cursorImage; // 20 x 20 of attribute 15, only ever drawn by exclusive-or
};

// One digit key: the level character it paints, its tile and its palette tile's top in the panel.
struct PaintKey {
    char key;
    char levelCharacter;
    Tile tile;
    int paletteTop;
};
extern const std::array<PaintKey, 10> paintKeyTable;
const PaintKey* paintKeyOf(const std::string& key); // nullptr unless a digit key

constexpr int playfieldLeft = 80;
constexpr int cellSize = 20;
inline int cellX(int column) {
    return playfieldLeft + cellSize * column;
}
inline int cellY(int row) {
    return cellSize * row;
}

// editor.cpp
void newLevel(EditorState& state);
void redrawEditor(EditorState& state);
// editKeys.cpp
void editKeyLoop(EditorState& state);
void paintCell(EditorState& state, const PaintKey& key);
// menu.cpp
void showMenu(EditorState& state);
void shrinkPlayfield();
void saveLevel(EditorState& state);
void openLevel(EditorState& state);
void loadLevelFile(EditorState& state, const std::string& name);
