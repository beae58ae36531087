// The editing screen's keys: the XOR cursor, the arrows, the digits, SPACE and ESC.
#include "editor.h"

#include <algorithm>

namespace {
// Moves the cursor for an arrow key, clamped into the field; true for every arrow key, also
// when the cursor stays where it was.
bool moveCursor(EditorState& state, const std::string& key) {
    int dColumn = 0, dRow = 0;
    if (key == keyUp)
        dRow = -1;
    else if (key == keyLeft)
        dColumn = -1;
    else if (key == keyRight)
        dColumn = 1;
    else if (key == keyDown)
        dRow = 1;
    else
        return false;
    state.cursorColumn = std::clamp(state.cursorColumn + dColumn, 0, fieldSize - 1);
    state.cursorRow = std::clamp(state.cursorRow + dRow, 0, fieldSize - 1);
    return true;
}

void switchPaintMode(EditorState& state) {
    state.paintMode = state.paintMode == PaintMode::on ? PaintMode::off : PaintMode::on;
    moveTextCursor(paintModeRow, 1);
    std::string shown = say(Text::paintModeOn);
    printText(state.paintMode == PaintMode::on ? shown : std::string(shown.size(), ' '));
    newLine();
}
} // namespace

// The worms' fixed start cells: the cursor may stand there, but nothing is painted.
bool onProtectedCell(const EditorState& state) {
    return (state.cursorColumn == magentaStart.x && state.cursorRow == magentaStart.y) ||
           (state.cursorColumn == cyanStart.x && state.cursorRow == cyanStart.y);
}

void paintCell(EditorState& state, const LevelCharacter& paint) {
    pasteTile(cellLeft(state.cursorColumn), cellTop(state.cursorRow), state.bank[paint.tile]);
    state.level.levelRows[state.cursorRow][state.cursorColumn] = paint.character;
}

void drawCursor(const EditorState& state) {
    pasteTileXor(cellLeft(state.cursorColumn), cellTop(state.cursorRow), state.cursorImage);
}

// Called with the cursor drawn; it is drawn again where the key leaves it, unless ESC opens the
// menu.
void applyEditingKey(EditorState& state, std::string key) {
    drawCursor(state);
    bool moved = moveCursor(state, key);
    if (key == keyEscape) return showMenu(state);
    if (key == keySpace) switchPaintMode(state);
    if (!onProtectedCell(state)) {
        if (state.paintMode == PaintMode::on && moved) key = std::string(1, state.currentKey);
        if (const LevelCharacter* paint = legendOfPaintKey(key)) {
            paintCell(state, *paint);
            state.currentKey = paint->paintKey;
        }
    }
    drawCursor(state);
}
