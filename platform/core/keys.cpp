// Keyboard operations built on the backend's key source.
#include "core.h"
#include "host.h"
#include "input.h"
#include "platform.h"
#include "screen.h"

#include <utility>

namespace {
std::string& leftOver() {
    return core::state().keyLeftOver;
}

// Mouse events are for waitInput() alone: the keyboard operations pass over them.
std::string nextKey(bool wait) {
    for (;;) {
        InputEvent event = host::nextInput(wait);
        if (!event.key.empty() || event.mouse.button == MouseButton::none) return event.key;
    }
}
} // namespace

std::string pollKey() {
    if (!leftOver().empty()) return std::exchange(leftOver(), "");
    return nextKey(false);
}

std::string waitKey() {
    if (!leftOver().empty()) return std::exchange(leftOver(), "");
    return nextKey(true);
}

InputEvent waitInput() {
    if (!leftOver().empty()) return InputEvent{std::exchange(leftOver(), ""), {}};
    return host::nextInput(true);
}

std::string waitKeys(int count) {
    std::string typed;
    while (int(typed.size()) < count) {
        std::string key = waitKey();
        size_t wanted = size_t(count) - typed.size();
        typed += key.substr(0, wanted);
        if (key.size() > wanted) leftOver() = key.substr(wanted);
    }
    return typed;
}

namespace {
void eraseLastCharacter() {
    auto& s = screen::state();
    if (s.textColumn > 1) {
        --s.textColumn;
    } else if (s.textRow > 1) {
        --s.textRow;
        s.textColumn = textColumns;
    }
    int row = s.textRow, column = s.textColumn;
    printText(" ");
    moveTextCursor(row, column);
}

// Mended: a long name ran past the end of its row and scrolled the screen (a flood of keys pushed
// the round's results away); characters are taken only while they fit on the row. On the text
// console before the graphics mode there is no row to run past.
bool fitsOnTheRow() {
    return !screen::state().graphicsMode || screen::state().textColumn <= textColumns;
}
} // namespace

bool typeIntoLine(std::string& line, const std::string& key) {
    if (key == keyEnter) {
        newLine();
        return true;
    }
    if (key == keyBackspace) {
        if (!line.empty()) {
            line.pop_back();
            eraseLastCharacter();
        }
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 0x20 && key[0] != 0x7F &&
               fitsOnTheRow()) {
        line += key;
        printText(key);
    }
    return false;
}

std::string readKeyboardLine(const std::string& prompt) {
    printText(prompt);
    TouchControls before = input::touchControls();
    offerTouchControls({{}, true});
    std::string line;
    while (!typeIntoLine(line, waitKey())) {}
    offerTouchControls(before);
    return line;
}
