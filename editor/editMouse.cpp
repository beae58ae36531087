// The editing screen's mouse: a left click moves the cursor to a cell and paints the current
// key's character there, a right click only moves the cursor, and dragging does the same in
// every cell the mouse passes, under the rules of painting with the keys.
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

// Called with the cursor drawn, as a key is; it is drawn again where the mouse leaves it.
void applyMouse(EditorState& state, const MouseEvent& mouse) {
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
