// The mouse: presses and movements with a button held, in screen pixels, while the program uses
// the mouse; the pointer shows over the window only then.
#include "sdlhost.h"

#include "../core/host.h"

namespace {
bool pointerShown = true; // host thread: what SDL was last told

MouseButton buttonOf(Uint8 button) {
    if (button == SDL_BUTTON_LEFT) return MouseButton::left;
    if (button == SDL_BUTTON_RIGHT) return MouseButton::right;
    return MouseButton::none;
}

MouseButton heldButton(Uint32 state) {
    if (state & SDL_BUTTON_LMASK) return MouseButton::left;
    if (state & SDL_BUTTON_RMASK) return MouseButton::right;
    return MouseButton::none;
}

bool onScreen(const SDL_Point& p) {
    return p.x >= 0 && p.x < screenWidth && p.y >= 0 && p.y < screenHeight;
}
} // namespace

void sdlhost::handleMouseEvent(const SDL_Event& event) {
    if (!input::mouseOn()) return;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        MouseButton button = buttonOf(event.button.button);
        SDL_Point p = screenPixelAt(event.button.x, event.button.y);
        if (button != MouseButton::none && onScreen(p)) pushMouse({button, false, p.x, p.y});
    } else if (event.type == SDL_MOUSEMOTION) {
        MouseButton button = heldButton(event.motion.state);
        SDL_Point p = screenPixelAt(event.motion.x, event.motion.y);
        if (button != MouseButton::none) pushMouse({button, true, p.x, p.y});
    }
}

void sdlhost::showPointerAsAsked() {
    bool wanted = input::mouseOn();
    if (wanted == pointerShown) return;
    SDL_ShowCursor(wanted ? SDL_ENABLE : SDL_DISABLE);
    pointerShown = wanted;
}
