// The editing screen's mouse: a left click moves the cursor to a cell and paints the current
// key's character there, a right click only moves the cursor, and dragging does the same in
// every cell the mouse passes, under the rules of painting with the keys. A click on an entry of
// the left panel's palette picks the paint and paints nothing (a tap there, on a touch screen).
#include "editor.h"

#include <algorithm>
#include <cstdlib>

namespace {
using Cell = CellPosition;

void visit(EditorState& state, const Cell& cell, MouseButton button) {
    state.cursorColumn = cell.x;
    state.cursorRow = cell.y;
    if (button == MouseButton::left && !onProtectedCell(state))
        paintCell(state, *legendOfPaintKey(std::string(1, state.currentKey)));
}

// Every cell along the straight way from the last place of the mouse to (x, y), pixel by pixel,
// each once, leaving out the cell the way starts in: the mouse was there already.
void dragTo(EditorState& state, int x, int y, MouseButton button) {
    int fromX = state.mouseX, fromY = state.mouseY;
    int steps = std::max(std::abs(x - fromX), std::abs(y - fromY));
    Cell last = cellAtPixel(fromX, fromY);
    for (int i = 1; i <= steps; ++i) {
        Cell cell = cellAtPixel(fromX + (x - fromX) * i / steps, fromY + (y - fromY) * i / steps);
        if (cell == last) continue;
        last = cell;
        if (cell.x >= 0) visit(state, cell, button);
    }
}
} // namespace

const LevelCharacter* paletteEntryAt(int x, int y) {
    constexpr int entryHeight = 2 * (screenHeight / textRows);
    if (x < 0 || x >= fieldLeft || y < 0 || y / entryHeight >= int(legend.size())) return nullptr;
    return &legend[size_t(y / entryHeight)];
}

// Called with the cursor drawn, as a key is; it is drawn again where the mouse leaves it.
void applyMouse(EditorState& state, const MouseEvent& mouse) {
    // Mended: a tap on the palette was its key, which also painted the cell under the cursor, and
    // on a worm's start cell picked nothing.
    if (const LevelCharacter* entry = paletteEntryAt(mouse.x, mouse.y);
        entry && !mouse.drag && mouse.button == MouseButton::left) {
        state.currentKey = entry->paintKey;
        return;
    }
    drawCursor(state);
    // A drag whose press the editor did not see (it began in the menu) starts where it is.
    if (!mouse.drag || state.mouseX < 0) {
        Cell cell = cellAtPixel(mouse.x, mouse.y);
        if (cell.x >= 0) visit(state, cell, mouse.button);
    } else {
        dragTo(state, mouse.x, mouse.y, mouse.button);
    }
    state.mouseX = mouse.x;
    state.mouseY = mouse.y;
    drawCursor(state);
}
