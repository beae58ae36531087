// Gamepads through the browser's Gamepad API, which reports no button events: the pads are read
// whenever the program looks for input, and a press is a button found down that was up the time
// before. A pad's place is the browser's index for it, the first one free when it was connected.
// The rules that turn buttons and the stick into keys are the desktop's (core/input).
#include "webhost.h"

#include "../core/host.h"

#include <emscripten.h>

#include <array>
#include <deque>

namespace {
using input::PadButton;
using input::PadDirection;

constexpr int padLimit = 4; // browsers report four pads at the most
// What is read of a pad, in this order: A, Start, Back, then the d-pad up, left, right, down.
constexpr int readButtons = 7;

struct Pad {
    bool connected = false;
    std::array<bool, readButtons> held{};
    PadDirection stick = PadDirection::none;
};
std::array<Pad, padLimit> pads;
std::deque<std::string> padKeys; // delivered before the page's queue

// The browser samples the pads at its display's rate; reading them more often finds nothing new
// and costs the page its quiet (a round asks for keys four times a tick).
constexpr double padReadMilliseconds = 4;
double lastPadRead = -1e9;
bool anyPadConnected = false;

// Takes the browser's picture of the pads, which readPad reads; none while the page knows of no
// pad (page.js), so that the browser is not made to poll them.
EM_JS(void, takePadSnapshot, (),
      { Module.padSnapshot = Module.host.padsConnected ? navigator.getGamepads() : []; });
// Reads pad `index` of the standard mapping into `held` and `axes` (the left stick); false when
// there is no such pad.
EM_JS(bool, readPad, (int index, int* held, float* axes), {
    const pad = Module.padSnapshot[index];
    if (!pad || !pad.connected || pad.mapping != "standard") return false;
    [ 0, 9, 8, 12, 14, 15, 13 ].forEach(function(button, i) {
        HEAP32[(held >> 2) + i] = pad.buttons[button] && pad.buttons[button].pressed ? 1 : 0;
    });
    HEAPF32[axes >> 2] = pad.axes[0] || 0;
    HEAPF32[(axes >> 2) + 1] = pad.axes[1] || 0;
    return true;
});

std::string keyOfButton(int place, int button) {
    if (button < 3) return input::padButtonKey(PadButton(button));
    return input::padDirectionKey(place, PadDirection(button - 2)); // up, left, right, down
}

void readPadAt(int place) {
    std::array<int, readButtons> held{};
    float axes[2] = {0, 0};
    Pad& pad = pads[place];
    if (!readPad(place, held.data(), axes)) {
        pad = Pad{};
        return;
    }
    pad.connected = true;
    for (int b = 0; b < readButtons; ++b) {
        if (held[b] && !pad.held[b]) {
            std::string key = keyOfButton(place, b);
            if (!key.empty()) padKeys.push_back(key);
        }
        pad.held[b] = held[b] != 0;
    }
    PadDirection stick = input::stickDirection(axes[0], axes[1], pad.stick);
    if (stick != pad.stick && stick != PadDirection::none) {
        std::string key = input::padDirectionKey(place, stick);
        if (!key.empty()) padKeys.push_back(key);
    }
    pad.stick = stick;
}
} // namespace

bool webhost::readGamepads() {
    if (!input::gamepadsOn()) return false;
    double now = webhost::nowMilliseconds();
    if (now - lastPadRead < padReadMilliseconds) return anyPadConnected;
    lastPadRead = now;
    takePadSnapshot();
    anyPadConnected = false;
    for (int place = 0; place < padLimit; ++place) {
        readPadAt(place);
        anyPadConnected = anyPadConnected || pads[place].connected;
    }
    return anyPadConnected;
}

std::string webhost::takePadKey() {
    if (padKeys.empty()) return "";
    std::string key = padKeys.front();
    padKeys.pop_front();
    return key;
}
