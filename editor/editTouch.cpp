// The editor on a touch screen: a tap on the playfield paints as the mouse's left button does;
// the left panel's palette, its ESC and SPACE labels and the menu's entries are the keys they
// name; a message is answered by a tap anywhere; a dialogue line is typed.
#include "editor.h"

namespace {
constexpr int rowHeight = screenHeight / textRows;

// The screen pixels of text rows `first` to `last` (from 1), `width` pixels from the left.
TapArea rows(int first, int last, int width, const std::string& key) {
    return {0, (first - 1) * rowHeight, width - 1, last * rowHeight - 1, key};
}

// Each palette entry's area reaches from its digit's row down to the next entry's.
std::vector<TapArea> panelTaps() {
    std::vector<TapArea> taps;
    for (size_t i = 0; i < legend.size(); ++i) {
        int row = 1 + 2 * int(i);
        taps.push_back(rows(row, row + 1, fieldLeft, std::string(1, legend[i].paintKey)));
    }
    taps.push_back(rows(escLabelRow, spaceLabelRow - 1, fieldLeft, keyEscape));
    taps.push_back(rows(spaceLabelRow, paintModeRow, fieldLeft, " "));
    return taps;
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
