// Gamepads through SDL's game controller interface, connected and disconnected at any time.
// Each open pad holds a place, the first one free when it was connected: place n steers the
// player n of steerWith(). The d-pad and the left stick deliver that player's keys, once per
// press or per new direction of the stick, so they go through the game's steering like keys.
#include "sdlhost.h"

#include "../core/host.h"

#include <algorithm>
#include <atomic>

namespace {
using input::PadButton;
using input::PadDirection;

struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    int place = 0;
    PadDirection stick = PadDirection::none;
};
std::vector<Pad> pads; // host thread only
std::atomic<int> padCount{0};

Pad* padOf(SDL_JoystickID id) {
    for (Pad& pad : pads)
        if (pad.id == id) return &pad;
    return nullptr;
}

int firstFreePlace() {
    for (int place = 0;; ++place)
        if (std::none_of(pads.begin(), pads.end(), [&](const Pad& p) { return p.place == place; }))
            return place;
}

void connect(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (padOf(id)) return; // SDL may announce a pad twice
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller) pads.push_back(Pad{controller, id, firstFreePlace()});
    padCount = int(pads.size());
}

void disconnect(SDL_JoystickID id) {
    auto pad = std::find_if(pads.begin(), pads.end(), [&](const Pad& p) { return p.id == id; });
    if (pad == pads.end()) return;
    SDL_GameControllerClose(pad->controller);
    pads.erase(pad);
    padCount = int(pads.size());
}

std::string keyOfButton(const Pad& pad, Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return input::padButtonKey(PadButton::a);
    case SDL_CONTROLLER_BUTTON_START:
        return input::padButtonKey(PadButton::start);
    case SDL_CONTROLLER_BUTTON_BACK:
        return input::padButtonKey(PadButton::back);
    default:
        break;
    }
    const std::pair<Uint8, PadDirection> dpad[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadDirection::up},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadDirection::left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadDirection::right},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadDirection::down},
    };
    for (auto [b, direction] : dpad)
        if (b == button) return input::padDirectionKey(pad.place, direction);
    return "";
}

void press(const Pad& pad, Uint8 button) {
    std::string key = keyOfButton(pad, button);
    if (!key.empty()) sdlhost::pushKey(key);
}

float axis(const Pad& pad, SDL_GameControllerAxis which) {
    return std::max(-1.0f, SDL_GameControllerGetAxis(pad.controller, which) / 32767.0f);
}

void moveStick(Pad& pad) {
    PadDirection now = input::stickDirection(axis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                                             axis(pad, SDL_CONTROLLER_AXIS_LEFTY), pad.stick);
    if (now != pad.stick && now != PadDirection::none) {
        std::string key = input::padDirectionKey(pad.place, now);
        if (!key.empty()) sdlhost::pushKey(key);
    }
    pad.stick = now;
}
} // namespace

void sdlhost::openGamepads() {
    // Only for a program that uses them (the game); without the subsystem there are no pads.
    if (input::gamepadsOn()) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void sdlhost::closeGamepads() {
    for (Pad& pad : pads) SDL_GameControllerClose(pad.controller);
    pads.clear();
    padCount = 0;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void sdlhost::handleGamepadEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        connect(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        disconnect(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (Pad* pad = padOf(event.cbutton.which)) press(*pad, event.cbutton.button);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
            event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
            break;
        if (Pad* pad = padOf(event.caxis.which)) moveStick(*pad);
        break;
    default:
        break;
    }
}

int sdlhost::connectedGamepads() {
    return padCount;
}
