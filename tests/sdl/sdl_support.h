// Driving the real SDL host from a test: virtual gamepads, events pushed in order with the host's
// own, and waits that poll with a generous limit.
#pragma once

#include "sdlhost.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Waits until `condition` holds; false after `seconds`.
bool waitFor(const std::function<bool()>& condition, double seconds = 10);

// Opens the window (SDL's offscreen video, or a real display) once for the test program.
void openHost();

// One of SDL's virtual gamepads, with every button and axis of a game controller.
class VirtualPad {
  public:
    VirtualPad();
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    bool attached() const { return joystick != nullptr; }
    // Holds a button until the host has seen it, then lets go of it the same way.
    void press(SDL_GameControllerButton button);
    // Leaves the stick at (x, y), each from -1 to 1, once the host has seen it.
    void stick(float x, float y);
    void detach();

  private:
    void set(SDL_GameControllerButton button, bool down);
    SDL_Joystick* joystick = nullptr;
};

// The keys that reach the buffer from everything the host has handled so far: a marker key is
// sent behind the events, and the keys up to it are returned.
std::vector<std::string> keysSoFar();
// A key press as SDL reports it, with the text it types in the layout in use ("" for none) and
// the modifier keys held, queued as one batch like a real press.
void pressKey(SDL_Scancode place, SDL_Keycode key, const std::string& text,
              Uint16 modifiers = KMOD_NONE);
