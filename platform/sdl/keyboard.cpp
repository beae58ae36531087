// The keyboard: SDL's key presses and text input turned into the keys of a PC keyboard buffer.
// Characters come from text input, so that Shift and the keyboard layout apply; keys without a
// character come from the key presses, as CHR 0 and their PC scan code.
//
// A few keys bring a character or not depending on state that SDL may see wrongly (the keypad
// with NumLock, SPACE under an input method). Their press is held back until the events of the
// same moment are handled: when a text input follows, it is the key, otherwise the press is.
// So no key arrives twice and none is lost.
#include "sdlhost.h"

#include "../core/host.h"

#include <utility>

namespace {
constexpr std::size_t keyBufferSize = 32;    // a key arriving at a full buffer is dropped
constexpr std::size_t mouseBufferSize = 256; // mouse events beside the keys

struct ScanKey {
    SDL_Keycode key;
    char scanCode;
};

constexpr ScanKey scanKeys[] = {
    {SDLK_UP, 72},  {SDLK_DOWN, 80},   {SDLK_LEFT, 75},     {SDLK_RIGHT, 77},  {SDLK_HOME, 71},
    {SDLK_END, 79}, {SDLK_PAGEUP, 73}, {SDLK_PAGEDOWN, 81}, {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
};

// The keypad with NumLock off: the same scan codes as the keys above.
constexpr ScanKey keypadKeys[] = {
    {SDLK_KP_8, 72}, {SDLK_KP_2, 80}, {SDLK_KP_4, 75}, {SDLK_KP_6, 77}, {SDLK_KP_7, 71},
    {SDLK_KP_1, 79}, {SDLK_KP_9, 73}, {SDLK_KP_3, 81}, {SDLK_KP_0, 82}, {SDLK_KP_PERIOD, 83},
};

std::string heldKey;      // host thread: a press that a text input of the same moment replaces
bool placedPress = false; // host thread: a press that delivered the steering key of its place

void push(const InputEvent& event) {
    auto& s = sdlhost::signals();
    {
        std::lock_guard lock(s.mutex);
        std::size_t keys = 0;
        for (const InputEvent& e : s.input) keys += !e.key.empty();
        bool full = event.key.empty() ? s.input.size() >= mouseBufferSize : keys >= keyBufferSize;
        // A full buffer keeps the newest place of a drag, so the drag still ends where it ended.
        if (full && event.mouse.drag && s.input.back().mouse.drag)
            s.input.back() = event;
        else if (!full)
            s.input.push_back(event);
    }
    s.changed.notify_all();
}

// The US-layout letter at a key's place, 0 for a place without one.
char letterPlace(SDL_Scancode code) {
    return code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z ? char('a' + (code - SDL_SCANCODE_A))
                                                            : 0;
}

bool togglesFullScreen(const SDL_Keysym& key) {
    bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT));
}
} // namespace

sdlhost::PcKey sdlhost::sdlKeyToPcKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return {"\r"};
    case SDLK_ESCAPE:
        return {"\x1b"};
    case SDLK_BACKSPACE:
        return {"\b"};
    case SDLK_TAB:
        return {"\t"};
    case SDLK_SPACE:
        return {" ", true};
    default:
        break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) return {std::string{'\0', char(59 + (key - SDLK_F1))}};
    for (const ScanKey& k : scanKeys)
        if (k.key == key) return {std::string{'\0', k.scanCode}};
    for (const ScanKey& k : keypadKeys)
        if (k.key == key) return {std::string{'\0', k.scanCode}, true};
    return {};
}

std::vector<std::string> sdlhost::textToPcKeys(const std::string& utf8) {
    std::vector<std::string> keys;
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t length = 1;
        while (pos + length < utf8.size() &&
               (static_cast<unsigned char>(utf8[pos + length]) & 0xC0) == 0x80)
            ++length;
        bool exact = false;
        std::string byte = cp437::fromUtf8(utf8.substr(pos, length), &exact);
        pos += length;
        // The code page's pictures at the control codes are no typed characters: an arrow
        // character would arrive as ESC.
        auto c = static_cast<unsigned char>(byte[0]);
        if (exact && byte.size() == 1 && c >= 0x20 && c != 0x7F) keys.push_back(byte);
    }
    return keys;
}

void sdlhost::handleKeyEvent(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) {
        heldKey.clear(); // the press brought a character: that is its key
        if (std::exchange(placedPress, false)) return;
        for (const std::string& key : textToPcKeys(event.text.text))
            if (input::typedKeyPasses(key)) pushKey(key);
        return;
    }
    if (event.type != SDL_KEYDOWN) return;
    releaseHeldKey();
    const SDL_Keysym& key = event.key.keysym;
    if (togglesFullScreen(key)) {
        if (!event.key.repeat) toggleFullScreen();
        return;
    }
    // Mended: Ctrl or Alt with a letter at a steering place steered; such a key is no letter.
    bool plain = (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_MODE)) == 0; // AltGr is the right Alt
    if (char place = plain ? letterPlace(key.scancode) : 0) {
        std::string steering = input::keyAtPlace(place);
        if (!steering.empty()) {
            pushKey(steering);
            placedPress = true; // its text input, whatever the layout types there, is dropped
            return;
        }
    }
    PcKey pcKey = sdlKeyToPcKey(key.sym);
    if (pcKey.unlessText)
        heldKey = pcKey.key;
    else if (!pcKey.key.empty())
        pushKey(pcKey.key);
}

void sdlhost::releaseHeldKey() {
    placedPress = false;
    if (!heldKey.empty()) pushKey(std::exchange(heldKey, ""));
}

void sdlhost::pushKey(const std::string& key) {
    push(InputEvent{key, {}});
}

void sdlhost::pushMouse(const MouseEvent& event) {
    push(InputEvent{"", event});
}

InputEvent host::nextInput(bool wait) {
    auto& s = sdlhost::signals();
    std::unique_lock lock(s.mutex);
    if (wait && s.input.empty() && !s.quit && !sdlhost::windowOpen())
        throw ProgramExit{1, say(Text::noKeyboardWindow, {sdlhost::programName()})};
    if (wait) s.changed.wait(lock, [&] { return s.quit || !s.input.empty(); });
    if (s.quit) {
        lock.unlock(); // the host thread takes it on its way down
        sdlhost::endOnClose();
    }
    if (s.input.empty()) return {};
    InputEvent event = std::move(s.input.front());
    s.input.pop_front();
    return event;
}
