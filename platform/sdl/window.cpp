// The window: opened at a whole-number scale of the 640 x 480 screen, presenting the attribute
// buffer through the palette. Everything here runs on the host thread.
#include "sdlhost.h"

#include "../core/screen.h"

#include <algorithm>
#include <cstdint>

namespace {
using sdlhost::Clock;

constexpr auto frameTime = std::chrono::microseconds(1'000'000 / 60);

struct Window {
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr; // the screen at 1:1, scaled when copied to the window
    std::uint32_t shownVersion = 0;
    bool stale = true; // uncovered, resized or reset: present even without a change
    Clock::time_point lastPresent{};
};
Window view;

bool createTexture() {
    if (view.texture) SDL_DestroyTexture(view.texture);
    view.texture = SDL_CreateTexture(view.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
    return view.texture != nullptr;
}

// Relaxed loads of the buffer: the logic thread may be drawing meanwhile, and a half-drawn
// frame is followed by a whole one, since its version has moved on.
void copyScreen(void* pixels, int pitch) {
    const screen::State& s = screen::state();
    std::uint32_t colours[16];
    for (int a = 0; a < 16; ++a)
        colours[a] =
            0xFF000000u | screen::standardColour(s.palette[a].load(std::memory_order_relaxed));
    for (int y = 0; y < screenHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(pixels) + y * pitch);
        const auto* attributes = &s.pixels[std::size_t(y) * screenWidth];
        for (int x = 0; x < screenWidth; ++x)
            row[x] = colours[attributes[x].load(std::memory_order_relaxed) & 15];
    }
}

// Without a display SDL falls back to a driver that shows nothing, and the program would wait
// for keys nobody can type; that driver is taken only when asked for by name.
bool realDisplay() {
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return (driver != "offscreen" && driver != "dummy") || SDL_getenv("SDL_VIDEODRIVER");
}

void present(Clock::time_point now) {
    view.shownVersion = screen::state().version.load(std::memory_order_acquire);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(view.texture, nullptr, &pixels, &pitch) == 0) {
        copyScreen(pixels, pitch);
        SDL_UnlockTexture(view.texture);
    }
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(view.renderer, &width, &height);
    SDL_Rect area = sdlhost::screenArea(width, height);
    SDL_SetRenderDrawColor(view.renderer, 0, 0, 0, 255);
    SDL_RenderClear(view.renderer);
    SDL_RenderCopy(view.renderer, view.texture, nullptr, &area);
    SDL_RenderPresent(view.renderer);
    view.stale = false;
    view.lastPresent = now;
}
} // namespace

int sdlhost::fittingScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / screenWidth, usableHeight / screenHeight));
}

// The screen's place in the window: the largest whole-number scale that fits, centred, with
// black bars around it; a window smaller than the screen shows it shrunk, in its shape.
SDL_Rect sdlhost::screenArea(int outputWidth, int outputHeight) {
    int scale = std::min(outputWidth / screenWidth, outputHeight / screenHeight);
    int width = screenWidth * scale, height = screenHeight * scale;
    if (scale < 1) {
        double fit =
            std::min(double(outputWidth) / screenWidth, double(outputHeight) / screenHeight);
        width = int(screenWidth * fit);
        height = int(screenHeight * fit);
    }
    return SDL_Rect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

std::string sdlhost::openWindow() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");         // sharp pixels at every scale
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0"); // a window like the others
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
    view.videoStarted = true;
    if (!realDisplay()) return "no display found";
    SDL_Rect usable{0, 0, screenWidth, screenHeight};
    SDL_GetDisplayUsableBounds(0, &usable); // on failure the window opens at scale 1
    int scale = fittingScale(usable.w, usable.h);
    view.window =
        SDL_CreateWindow(programName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         screenWidth * scale, screenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!view.window) return SDL_GetError();
    view.renderer = SDL_CreateRenderer(view.window, -1, 0);
    if (!view.renderer || !createTexture()) return SDL_GetError();
    SDL_StartTextInput();
    present(Clock::now());
    return "";
}

void sdlhost::closeWindow() {
    if (view.texture) SDL_DestroyTexture(view.texture);
    if (view.renderer) SDL_DestroyRenderer(view.renderer);
    if (view.window) SDL_DestroyWindow(view.window);
    if (view.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    view = Window{};
}

void sdlhost::handleWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        createTexture(); // the old one went with the device
        view.stale = true;
    }
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        requestQuit();
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        view.stale = true;
        break;
    default:
        break;
    }
}

void sdlhost::toggleFullScreen() {
    bool full = SDL_GetWindowFlags(view.window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(view.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE); // the programs never use the mouse
    view.stale = true;
}

Clock::time_point sdlhost::presentIfDue(Clock::time_point now) {
    bool changed = screen::state().version.load(std::memory_order_acquire) != view.shownVersion;
    // Nothing to show: look again a frame later (the logic thread wakes the host sooner when it
    // changes the screen and goes to sleep).
    if (!(changed || view.stale) || !view.texture) return now + frameTime;
    if (now - view.lastPresent < frameTime) return view.lastPresent + frameTime;
    present(now);
    return now + frameTime;
}

void sdlhost::showFailure(const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, programName().c_str(), message.c_str(),
                             view.window);
}
