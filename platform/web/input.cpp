// Keys, gamepads, the mouse and the touch screen: the page queues its key, mouse, tap and swipe
// events (page.js); here they become the keys pollKey() returns, characters in code page 437,
// and the mouse events of waitInput(). While the worms are steered, a letter key at a steering
// letter's place on a US keyboard delivers that letter whatever the layout types there, as on the
// desktop.
#include "webhost.h"

#include "../core/host.h"

#include <emscripten.h>

namespace {
// One queued event into the arguments: a key's bytes into `bytes` (the UTF-8 text of a typed
// character, or the bytes of a key without one: ENTER, ESC, CHR 0 and a scan code) with the
// US-layout letter of its place in `fields[0]` (0 for none) and its length in `fields[1]`; or a
// mouse event's button (1 left, 2 right), drag flag and screen pixel in `fields`; or a tap's
// screen pixel; or a swipe's half of the screen (0 left, 1 right) and direction (1 up, 2 left,
// 3 right, 4 down). Returns 1 for a key, 2 for a mouse event, 3 for a tap, 4 for a swipe, 5 for
// the player's answer to the offer of the rest of the round at once, 0 when nothing is waiting.
EM_JS(int, takeQueuedInput, (char* bytes, int size, int* fields), {
    const event = Module.host.takeInput();
    if (!event) return 0;
    if (event.mouse) {
        const m = event.mouse;
        HEAP32.set([ m.button, m.drag ? 1 : 0, m.x, m.y ], fields >> 2);
        return 2;
    }
    if (event.tap) {
        HEAP32.set([ event.tap.x, event.tap.y ], fields >> 2);
        return 3;
    }
    if (event.restOfRound) return 5;
    if (event.swipe) {
        HEAP32.set([ event.swipe.side, event.swipe.direction ], fields >> 2);
        return 4;
    }
    if (event.bytes.length > size) return 0;
    HEAPU8.set(event.bytes, bytes);
    HEAP32.set([ event.place ? event.place.charCodeAt(0) : 0, event.bytes.length ], fields >> 2);
    return 1;
});
// Waits for the page's next event, or at the most `milliseconds` when that is not negative.
EM_ASYNC_JS(void, waitForInputEvent, (int milliseconds),
            { await Module.host.inputArrived(milliseconds); });
constexpr int padPollMilliseconds = 10;
EM_JS(void, tellMouseWanted, (bool wanted), { Module.host.useMouse(wanted); });
EM_JS(void, tellLineTyped, (bool typed), { Module.host.typeLine(typed); });
EM_JS(void, tellRestOfRoundOffered, (bool offered),
      { Module.host.restOfRoundOffered = !!offered; });
// Whether the program holds work that only an abrupt end would keep (the editor's unsaved
// level), so that the page asks before it drops it.
EM_JS(void, tellUnsavedWork, (bool unsaved), { Module.host.unsavedWork = unsaved; });

// A typed character the code page can show; the pictures it has at the control codes are no
// typed characters.
std::string typedCharacter(const std::string& utf8) {
    bool exact = false;
    std::string byte = cp437::fromUtf8(utf8, &exact);
    auto c = static_cast<unsigned char>(byte.empty() ? 0 : byte[0]);
    return exact && byte.size() == 1 && c >= 0x20 && c != 0x7F ? byte : "";
}

// The key a key event delivers, or "" when it delivers none.
std::string keyOf(const std::string& bytes, char place) {
    if (place != 0) {
        std::string steering = input::keyAtPlace(place);
        if (!steering.empty()) return steering;
    }
    if (static_cast<unsigned char>(bytes[0]) < 0x20) return bytes;
    std::string key = typedCharacter(bytes);
    return !key.empty() && input::typedKeyPasses(key) ? key : "";
}

MouseButton buttonOf(int button) {
    return button == 1 ? MouseButton::left : button == 2 ? MouseButton::right : MouseButton::none;
}

bool contains(const TapArea& area, int x, int y) {
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

// A tap: the key of the area it hits; with no areas, a press of the left button where the
// program uses the mouse, otherwise ENTER; nothing while a line is typed.
InputEvent tapEvent(int x, int y) {
    TouchControls controls = input::touchControls();
    for (const TapArea& area : controls.taps)
        if (contains(area, x, y)) return {area.key, {}};
    if (input::mouseOn()) return {"", {MouseButton::left, false, x, y}};
    if (controls.taps.empty() && !controls.typingLine) return {keyEnter, {}};
    return {};
}

// The next event of the queue; an empty one when the queue is empty.
InputEvent takeInput() {
    for (;;) {
        char bytes[8];
        int fields[4] = {};
        int kind = takeQueuedInput(bytes, sizeof bytes, fields);
        if (kind == 0) return {};
        if (kind == 2 && input::mouseOn())
            return {"", {buttonOf(fields[0]), fields[1] != 0, fields[2], fields[3]}};
        if (kind == 3) {
            InputEvent tap = tapEvent(fields[0], fields[1]);
            if (!tap.key.empty() || tap.mouse.button != MouseButton::none) return tap;
            continue;
        }
        if (kind == 5) {
            input::takeRestOfRound();
            continue;
        }
        if (kind == 4) {
            std::string key = input::swipeKey(fields[0], input::PadDirection(fields[1]));
            if (!key.empty()) return {key, {}};
            continue;
        }
        if (kind != 1) continue;
        std::string key = keyOf(std::string(bytes, std::size_t(fields[1])), char(fields[0]));
        if (!key.empty()) return {key, {}};
    }
}

// Tells the page when the offer of the rest of the round comes or goes.
void showRestOfRoundOffer() {
    static bool shown = false;
    bool offered = input::restOfRoundOffered();
    if (offered != shown) tellRestOfRoundOffered(offered);
    shown = offered;
}
} // namespace

InputEvent host::nextInput(bool wait) {
    showRestOfRoundOffer();
    tellMouseWanted(input::mouseOn());
    for (;;) {
        bool padsConnected = webhost::readGamepads();
        if (std::string key = webhost::takePadKey(); !key.empty()) return {key, {}};
        InputEvent event = takeInput();
        if (!event.key.empty() || event.mouse.button != MouseButton::none || !wait) return event;
        webhost::breakPacing();
        tellLineTyped(input::touchControls().typingLine);
        tellUnsavedWork(!core::state().kept.name.empty());
        waitForInputEvent(padsConnected ? padPollMilliseconds : -1);
    }
}
