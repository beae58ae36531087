// Start-up, the empty level and the editing screen.
#include "editor.h"

#include "vorpedit.h"

namespace {
void drawPlayfield(const EditorState& state) {
    for (int r = 0; r < fieldSize; ++r)
        for (int c = 0; c < fieldSize; ++c) {
            const std::string& row = state.level.levelRows[r];
            // Other characters draw nothing: the cell stays black and the character is kept.
            const LevelCharacter* shown = c < int(row.size()) ? legendOfCharacter(row[c]) : nullptr;
            if (shown) pasteTile(cellLeft(c), cellTop(r), state.bank[shown->tile]);
        }
    // The worms' fixed start cells, drawn over whatever the level holds there.
    pasteTile(cellLeft(magentaStart.x), cellTop(magentaStart.y), state.bank[tileMagentaHeadRight]);
    pasteTile(cellLeft(cyanStart.x), cellTop(cyanStart.y), state.bank[tileCyanHeadLeft]);
}

void drawPanel(const EditorState& state) {
    setTextColor(7);
    const struct {
        int row;
        Text label;
    } labels[] = {{escLabelRow, Text::panelMenuKey},
                  {spaceLabelRow, Text::panelPaintKey},
                  {spaceLabelRow + 1, Text::panelPaintMode}};
    for (size_t i = 0; i < legend.size(); ++i) { // each key's digit beside its tile
        moveTextCursor(1 + 2 * int(i), 1);
        printText(std::string(1, legend[i].paintKey));
        newLine();
    }
    for (const auto& label : labels) {
        moveTextCursor(label.row, 1);
        printText(say(label.label));
        newLine();
    }
    for (const auto& entry : legend) pasteTile(16, entry.paletteTop, state.bank[entry.tile]);
}
} // namespace

void newLevel(EditorState& state) {
    for (auto& row : state.level.levelRows) row = std::string(fieldSize, '.');
    state.level.levelTitle = "";
    state.stored = state.level;
    state.fileName = "";
}

// Mended: closing the window, SIGTERM, SIGINT or SIGHUP dropped the unsaved level without a
// word. It is written beside its file as "NAME.vrx.unsaved" ("nimeton.vrx.unsaved" for a new
// level), which the game never takes for a level, and the line on standard error names it.
// Kept: "5" in the menu ends without asking and keeps nothing.
const std::string keptSuffix = ".unsaved";

void keepUnsavedLevel(const EditorState& state) {
    if (state.done || state.level == state.stored) return forgetKeptFile();
    std::string fileName = state.fileName.empty() ? "nimeton.vrx" : state.fileName;
    keepLevelFile(fileName + keptSuffix, state.level, say(Text::editorUnsavedWhat));
}

void tellOfKeptLevels() {
    std::string name;
    if (tryFindFirstFile("*.vrx" + keptSuffix, name).any()) return; // the open says why
    for (; !name.empty(); name = findNextFile())
        printWarning(say(Text::editorUnsavedFound, {name}));
}

// Builds the whole editing screen out of sight and shows it at once.
void resumeEditing(EditorState& state) {
    clearScreen();
    hideColours();
    drawPlayfield(state);
    drawPanel(state);
    state.currentKey = '0';
    state.paintMode = PaintMode::off;
    state.mouseX = state.mouseY = -1; // a drag goes on only on the screen it began on
    resetPalette();
    state.screen = EditorScreen::Editing;
    drawCursor(state);
}

void startEditor(EditorState& state) {
    tellOfKeptLevels();
    useMouse(true);
    setGraphicsMode();
    setTextColor(15);
    clearScreen();
    hideColours();
    buildTileBank(state.bank, editorTiles());
    clearScreen();
    fillBox(0, 0, tileSize - 1, tileSize - 1, 15);
    state.cursorImage = captureTile(0, 0, tileSize - 1, tileSize - 1);
    fillBox(0, 0, tileSize - 1, screenHeight - 1, 0);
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

void applyEditorInput(EditorState& state, const InputEvent& input) {
    if (!input.key.empty()) return applyEditorKey(state, input.key);
    if (state.screen == EditorScreen::Editing) applyMouse(state, input.mouse);
}

void runEditor() {
    EditorState state; // the whole run's state, made fresh
    startEditor(state);
    // Keys are taken whole, so that an arrow's scan code is never read as a key of its own.
    while (!state.done) {
        offerTouchControls(editorTouchControls(state));
        applyEditorInput(state, waitInput());
        keepUnsavedLevel(state);
    }
}
