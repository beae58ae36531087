#include "sdl_support.h"

#include "platform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

bool waitFor(const std::function<bool()>& condition, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

namespace {
bool hostOpened = false;

// The host ends with the test program, as with a program, so that SDL lets go of what it holds.
class HostEnd : public ::testing::Environment {
  public:
    void TearDown() override {
        if (hostOpened) platformFinish(ProgramExit{0, ""});
    }
};
const auto* hostEnd = ::testing::AddGlobalTestEnvironment(new HostEnd);
} // namespace

void openHost() {
    if (hostOpened) return;
    // SDL's offscreen video unless told otherwise (SDL_VIDEODRIVER=x11 for a real window).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // SDL ignores pads while no window of the program has the focus, and an offscreen window
    // never gets it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    useGamepads(true); // as the game does before its window opens
    setGraphicsMode();
    hostOpened = true;
}

VirtualPad::VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    int before = sdlhost::connectedGamepads();
    int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0) return;
    joystick = SDL_JoystickOpen(device);
    if (!waitFor([&] { return sdlhost::connectedGamepads() == before + 1; })) detach();
}

VirtualPad::~VirtualPad() {
    detach();
}

void VirtualPad::detach() {
    if (!joystick) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    int before = sdlhost::connectedGamepads();
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int device = 0; device < SDL_NumJoysticks(); ++device)
        if (SDL_JoystickGetDeviceInstanceID(device) == id) SDL_JoystickDetachVirtual(device);
    waitFor([&] { return sdlhost::connectedGamepads() == before - 1; });
}

// The host's update of the pad has happened once the pad's public state shows the change; its
// events are then in SDL's queue.
void VirtualPad::set(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick, button, down);
    waitFor([&] { return SDL_JoystickGetButton(joystick, button) == down; });
}

void VirtualPad::press(SDL_GameControllerButton button) {
    set(button, true);
    set(button, false);
}

void VirtualPad::stick(float x, float y) {
    auto value = [](float v) { return Sint16(std::lround(v * 32767)); };
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, value(x));
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, value(y));
    waitFor([&] {
        return SDL_JoystickGetAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX) == value(x) &&
               SDL_JoystickGetAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY) == value(y);
    });
}

namespace {
const std::string marker = std::string{'\0', char(68)}; // F10, which no test presses

SDL_Event keyPress(SDL_Scancode place, SDL_Keycode key, Uint16 modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = place;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    return event;
}
} // namespace

void pressKey(SDL_Scancode place, SDL_Keycode key, const std::string& text, Uint16 modifiers) {
    SDL_Event events[2] = {keyPress(place, key, modifiers), {}};
    events[1].type = SDL_TEXTINPUT;
    std::strncpy(events[1].text.text, text.c_str(), sizeof events[1].text.text - 1);
    SDL_PeepEvents(events, text.empty() ? 1 : 2, SDL_ADDEVENT, 0, 0);
}

std::vector<std::string> keysSoFar() {
    pressKey(SDL_SCANCODE_F10, SDLK_F10, "");
    std::vector<std::string> keys;
    bool seen = waitFor([&] {
        for (std::string key = pollKey(); !key.empty(); key = pollKey()) {
            if (key == marker) return true;
            keys.push_back(key);
        }
        return false;
    });
    if (!seen) keys.push_back("(the host handled nothing)");
    return keys;
}
