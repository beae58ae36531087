// The window: opened at a whole-number scale of the 640 x 480 screen, presenting the attribute
// buffer through the palette. Everything here runs on the host thread.
#include "sdlhost.h"

#include "../core/placement.h"
#include "../core/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
using sdlhost::Clock;

constexpr auto frameTime = std::chrono::microseconds(1'000'000 / 60);

struct Window {
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // the screen at 1:1, scaled when copied to the window
    SDL_Texture* enlarged = nullptr; // the screen at a whole-number scale, filtered down from
    int enlargedScale = 0;           // there when the window's area is no whole multiple
    std::uint32_t shownVersion = 0;
    bool stale = true; // uncovered, resized or reset: present even without a change
    Clock::time_point lastPresent{};
};
Window view;

void dropEnlarged() {
    if (view.enlarged) SDL_DestroyTexture(view.enlarged);
    view.enlarged = nullptr;
    view.enlargedScale = 0;
}

bool createTexture() {
    dropEnlarged();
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

placement::Area outputArea() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(view.renderer, &width, &height);
    bool full = SDL_GetWindowFlags(view.window) & SDL_WINDOW_FULLSCREEN;
    return placement::screenArea(width, height, full);
}

// Draws the screen at a whole-number scale with sharp pixels into a texture that is then
// filtered down smoothly, so that every screen pixel keeps the same width on the display.
// False when the renderer cannot draw into textures: the screen is then scaled directly.
bool enlarge(int scale) {
    if (view.enlargedScale != scale) {
        dropEnlarged();
        view.enlarged =
            SDL_CreateTexture(view.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              screenWidth * scale, screenHeight * scale);
        if (!view.enlarged) return false;
        SDL_SetTextureScaleMode(view.enlarged, SDL_ScaleModeLinear);
        view.enlargedScale = scale;
    }
    if (SDL_SetRenderTarget(view.renderer, view.enlarged) != 0) return false;
    SDL_RenderCopy(view.renderer, view.texture, nullptr, nullptr);
    SDL_SetRenderTarget(view.renderer, nullptr);
    return true;
}

void present(Clock::time_point now) {
    view.shownVersion = screen::state().version.load(std::memory_order_acquire);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(view.texture, nullptr, &pixels, &pitch) == 0) {
        copyScreen(pixels, pitch);
        SDL_UnlockTexture(view.texture);
    }
    placement::Area area = outputArea();
    SDL_Texture* source = view.texture;
    if (int scale = placement::filterScale(area); scale > 0 && enlarge(scale))
        source = view.enlarged;
    SDL_SetRenderDrawColor(view.renderer, 0, 0, 0, 255);
    SDL_RenderClear(view.renderer);
    SDL_Rect target{area.x, area.y, area.width, area.height};
    SDL_RenderCopy(view.renderer, source, nullptr, &target);
    SDL_RenderPresent(view.renderer);
    view.stale = false;
    view.lastPresent = now;
}
} // namespace

int sdlhost::fittingScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / screenWidth, usableHeight / screenHeight));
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
    showPointerAsAsked();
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
    view.stale = true;
}

Clock::time_point sdlhost::presentIfDue(Clock::time_point now) {
    showPointerAsAsked();
    bool changed = screen::state().version.load(std::memory_order_acquire) != view.shownVersion;
    // Nothing to show: look again a frame later (the logic thread wakes the host sooner when it
    // changes the screen and goes to sleep).
    if (!(changed || view.stale) || !view.texture) return now + frameTime;
    if (now - view.lastPresent < frameTime) return view.lastPresent + frameTime;
    present(now);
    return now + frameTime;
}

SDL_Point sdlhost::screenPixelAt(int windowX, int windowY) {
    int windowWidth = 1, windowHeight = 1, outputWidth = 1, outputHeight = 1;
    SDL_GetWindowSize(view.window, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(view.renderer, &outputWidth, &outputHeight);
    placement::Area area = outputArea();
    // Window and output sizes differ on a display with more pixels per point.
    double x = double(windowX) * outputWidth / std::max(windowWidth, 1) - area.x;
    double y = double(windowY) * outputHeight / std::max(windowHeight, 1) - area.y;
    return SDL_Point{int(std::floor(x * screenWidth / std::max(area.width, 1))),
                     int(std::floor(y * screenHeight / std::max(area.height, 1)))};
}

void sdlhost::showFailure(const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, programName().c_str(), message.c_str(),
                             view.window);
}
