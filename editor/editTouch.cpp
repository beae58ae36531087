// The editor on a touch screen: a tap on the playfield paints as the mouse's left button does;
// the left panel's palette picks the paint as the mouse does, its ESC and SPACE labels and the
// menu's entries are the keys they name; a message is answered by a tap anywhere; a dialogue line
// is typed.
#include "editor.h"

namespace {
constexpr int rowHeight = screenHeight / textRows;

// The screen pixels of text rows `first` to `last` (from 1), `width` pixels from the left.
TapArea rows(int first, int last, int width, const std::string& key) {
    return {0, (first - 1) * rowHeight, width - 1, last * rowHeight - 1, key};
}

// A tap on a palette entry is a press of the left button there, which picks the paint
// (editMouse.cpp).
std::vector<TapArea> panelTaps() {
    return {rows(escLabelRow, spaceLabelRow - 1, fieldLeft, keyEscape),
            rows(spaceLabelRow, paintModeRow, fieldLeft, " ")};
}

std::vector<TapArea> menuTaps() {
    std::vector<TapArea> taps;
    for (int n = 1; n <= menuEntries; ++n) {
        int row = menuFirstEntryRow + n - 1;
        taps.push_back(rows(row, row, screenWidth / 2, std::to_string(n)));
    }
    return taps;
}
} // namespace

TouchControls editorTouchControls(const EditorState& state) {
    switch (state.screen) {
    case EditorScreen::Editing:
        return {panelTaps(), false};
    case EditorScreen::Menu:
        return {menuTaps(), false};
    case EditorScreen::Message:
        return {{rows(1, textRows, screenWidth, keyEnter)}, false};
    default:
        return {{}, true};
    }
}
