// Start-up, the empty level and the editing screen.
#include "editor.h"

#include "vorpedit.h"

const std::array<PaintKey, 10> paintKeyTable = {{
    {'1', '1', tileFood1, 0},
    {'2', '2', tileFood2, 32},
    {'3', '3', tileFood3, 64},
    {'4', '4', tileFood4, 96},
    {'5', '#', tileBlockWall, 128},
    {'6', '%', tileBrickWall, 160},
    {'7', '&', tilePoop, 192},
    {'8', '!', tileTreeWall, 224},
    {'9', ':', tileRockWall, 256},
    {'0', '.', tileEmpty, 290}, // two pixels below the spacing of the others, deliberately
}};

const PaintKey* paintKeyOf(const std::string& key) {
    if (key.size() != 1) return nullptr;
    for (const auto& entry : paintKeyTable)
        if (entry.key == key[0]) return &entry;
    return nullptr;
}

namespace {
void hideColours() {
    for (int a = 1; a < 16; ++a) setPaletteEntry(a, 0);
}

const PaintKey* paintKeyOfCharacter(char c) {
    for (const auto& entry : paintKeyTable)
        if (entry.levelCharacter == c) return &entry;
    return nullptr;
}

void drawPlayfield(const EditorState& state) {
    for (int r = 0; r < levelSize; ++r)
        for (int c = 0; c < levelSize; ++c) {
            const std::string& row = state.level.levelRows[r];
            // Other characters draw nothing: the cell stays black and the character is kept.
            const PaintKey* key = c < int(row.size()) ? paintKeyOfCharacter(row[c]) : nullptr;
            if (key) pasteTile(cellX(c), cellY(r), state.bank[key->tile]);
        }
    // The worms' fixed start cells, drawn over whatever the level holds there.
    pasteTile(cellX(3), cellY(3), state.bank[tileMagentaHeadRight]);
    pasteTile(cellX(20), cellY(20), state.bank[tileCyanHeadLeft]);
}

void drawPanel(const EditorState& state) {
    setTextColor(7);
    const struct {
        int row;
        const char* label;
    } labels[] = {{1, "1"},          {3, "2"},       {5, "3"},         {7, "4"},  {9, "5"},
                  {11, "6"},         {13, "7"},      {15, "8"},        {17, "9"}, {19, "0"},
                  {21, "ESC: menu"}, {23, "SPACE:"}, {24, "maal.tila"}};
    for (const auto& label : labels) {
        moveTextCursor(label.row, 1);
        printText(label.label);
        newLine();
    }
    for (const auto& key : paintKeyTable) pasteTile(16, key.paletteTop, state.bank[key.tile]);
}
} // namespace

void newLevel(EditorState& state) {
    for (auto& row : state.level.levelRows) row = std::string(levelSize, '.');
    state.level.levelTitle = "";
}

// Builds the whole editing screen out of sight and shows it at once.
void resumeEditing(EditorState& state) {
    clearScreen();
    hideColours();
    drawPlayfield(state);
    drawPanel(state);
    state.currentKey = '0';
    state.paintMode = 0;
    resetPalette();
    state.screen = EditorScreen::Editing;
    drawCursor(state);
}

void startEditor(EditorState& state) {
    setGraphicsMode();
    setTextColor(15);
    clearScreen();
    hideColours();
    buildTileBank(state.bank, editorTiles());
    clearScreen();
    fillBox(0, 0, cellSize - 1, cellSize - 1, 15);
    state.cursorImage = captureTile(0, 0, cellSize - 1, cellSize - 1);
    fillBox(0, 0, cellSize - 1, screenHeight - 1, 0);
    // An empty level first, so that a command-line file that cannot be opened leaves one.
    newLevel(state);
    if (!commandTail().empty()) {
        resetPalette();
        loadLevelFile(state, commandTail());
    }
    if (state.screen == EditorScreen::Editing) resumeEditing(state);
}

void applyEditorKey(EditorState& state, const std::string& key) {
    switch (state.screen) {
    case EditorScreen::Editing:
        return applyEditingKey(state, key);
    case EditorScreen::Menu:
        return applyMenuKey(state, key);
    case EditorScreen::Message:
        return resumeEditing(state);
    default:
        return applyDialogueKey(state, key);
    }
}

void runEditor() {
    EditorState state; // the whole run's state, made fresh
    startEditor(state);
    // Keys are taken whole, so that an arrow's scan code is never read as a key of its own.
    while (!state.done) applyEditorKey(state, waitKey());
}
