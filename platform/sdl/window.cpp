// The window: opened at a whole-number scale of the 640 x 480 screen, presenting the attribute
// buffer through the palette. A frame draws only the parts that show a changed block of the
// screen, scaled into the window's own surface, and shows only those. Everything here runs on
// the host thread.
#include "sdlhost.h"

#include "../core/host.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {
using sdlhost::Clock;

constexpr auto frameTime = std::chrono::microseconds(1'000'000 / 60);
constexpr auto idleLook = std::chrono::milliseconds(100);
constexpr auto busySpell = std::chrono::seconds(1);

// Where one pixel of the window's area takes its colour from, along one axis: screen pixel
// `first`, blended with `second` by weight/256 where the picture is filtered down smoothly.
struct Sample {
    int first = 0, second = 0;
    unsigned weight = 0;
};

struct Window {
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr; // drawn instead of the window's surface when that is no 8-bit RGB
    SDL_Surface* laidOut = nullptr; // the surface the area was worked out for, and its size: a
    int laidOutWidth = 0, laidOutHeight = 0; // new or resized one is drawn whole
    placement::Area area;                    // the screen's place in it
    std::vector<Sample> columns, rows;       // for each pixel of the area
    // For each block of screen columns: the columns of the area that show it, first to end - 1.
    std::array<std::pair<int, int>, screen::blockCount> blockColumns{};
    std::uint32_t shownVersion = 0;
    std::array<std::uint8_t, 16> shownPalette{};
    bool stale = true; // uncovered, resized or reset: draw it all, even without a change
    Clock::time_point lastPresent{};
    Clock::time_point busyUntil{}; // looks every frame until then
};
Window view;

// `count` pixels showing `length` screen pixels: the nearest screen pixel, or, with a filter
// scale, the picture drawn at that whole-number scale and filtered down linearly, so that every
// screen pixel keeps the same width on the display.
std::vector<Sample> samples(int count, int length, int filterScale) {
    std::vector<Sample> result(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        if (filterScale == 0) {
            result[i].first = result[i].second = int(std::int64_t(i) * length / count);
            continue;
        }
        int enlarged = length * filterScale;
        double at = std::max((i + 0.5) * enlarged / count - 0.5, 0.0);
        int left = std::min(int(at), enlarged - 1), right = std::min(left + 1, enlarged - 1);
        result[i] = {left / filterScale, right / filterScale,
                     left / filterScale == right / filterScale ? 0u : unsigned((at - left) * 256)};
    }
    return result;
}

std::uint32_t blend(std::uint32_t a, std::uint32_t b, unsigned weight) {
    if (a == b) return a;
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        unsigned x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        result |= ((x * (256 - weight) + y * weight) >> 8) << shift;
    }
    return result;
}

using Blocks = std::array<std::uint32_t, screen::bandCount>;

// Calls use(first, end) for every run of neighbouring set bits, bits first to end - 1.
template <typename Use> void forEachRun(std::uint32_t bits, Use use) {
    for (int bit = 0; bit < 32;) {
        if (!(bits >> bit & 1)) {
            ++bit;
            continue;
        }
        int first = bit;
        while (bit < 32 && (bits >> bit & 1)) ++bit;
        use(first, bit);
    }
}

// Relaxed loads of the buffer: the logic thread may be drawing meanwhile, and a half-drawn
// block is drawn again at the next frame, since the drawing marks it changed once more.
void drawRow(SDL_Surface* target, int y, std::uint32_t blocks, const std::uint32_t (&colours)[16]) {
    const auto& pixels = screen::state().pixels;
    const Sample& row = view.rows[std::size_t(y - view.area.y)];
    auto colourAt = [&](int screenRow, int screenColumn) {
        return colours[pixels[std::size_t(screenRow) * screenWidth + screenColumn].load(
                           std::memory_order_relaxed) &
                       15];
    };
    auto along = [&](int screenRow, const Sample& column) {
        std::uint32_t colour = colourAt(screenRow, column.first);
        return column.weight ? blend(colour, colourAt(screenRow, column.second), column.weight)
                             : colour;
    };
    auto* out = reinterpret_cast<std::uint32_t*>(static_cast<char*>(target->pixels) +
                                                 std::ptrdiff_t(y) * target->pitch) +
                view.area.x;
    forEachRun(blocks, [&](int first, int end) {
        for (int x = view.blockColumns[first].first; x < view.blockColumns[end - 1].second; ++x) {
            const Sample& column = view.columns[std::size_t(x)];
            std::uint32_t colour = along(row.first, column);
            out[x] = row.weight ? blend(colour, along(row.second, column), row.weight) : colour;
        }
    });
}

// Draws the parts of the area that show changed blocks; returns them as rectangles, rows that
// show the same blocks taken together.
std::vector<SDL_Rect> drawChanged(SDL_Surface* target, const Blocks& changed,
                                  const std::uint32_t (&colours)[16]) {
    std::vector<SDL_Rect> drawn;
    std::uint32_t group = 0;
    int groupTop = 0;
    auto closeGroup = [&](int bottom) {
        forEachRun(group, [&](int first, int end) {
            int left = view.blockColumns[first].first, right = view.blockColumns[end - 1].second;
            drawn.push_back(SDL_Rect{view.area.x + left, view.area.y + groupTop, right - left,
                                     bottom - groupTop});
        });
    };
    for (int y = 0; y < view.area.height; ++y) {
        const Sample& row = view.rows[std::size_t(y)];
        std::uint32_t blocks = changed[std::size_t(row.first / screen::bandHeight)] |
                               changed[std::size_t(row.second / screen::bandHeight)];
        if (blocks != group) {
            closeGroup(y);
            group = blocks, groupTop = y;
        }
        if (blocks) drawRow(target, view.area.y + y, blocks, colours);
    }
    closeGroup(view.area.height);
    return drawn;
}

// The surface to draw on: the window's own when it holds 8-bit red, green and blue in 32 bits,
// else a surface of that kind, copied to the window's.
SDL_Surface* drawingSurface(SDL_Surface* window) {
    const SDL_PixelFormat& f = *window->format;
    if (f.BytesPerPixel == 4 && f.Rloss == 0 && f.Gloss == 0 && f.Bloss == 0) return window;
    if (view.frame && (view.frame->w != window->w || view.frame->h != window->h)) {
        SDL_FreeSurface(view.frame);
        view.frame = nullptr;
    }
    if (!view.frame)
        view.frame =
            SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_RGB888);
    return view.frame;
}

// A new or resized surface: black bars around the screen's place in it.
void layOut(SDL_Surface* target) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    view.laidOut = target, view.laidOutWidth = target->w, view.laidOutHeight = target->h;
    bool full = SDL_GetWindowFlags(view.window) & SDL_WINDOW_FULLSCREEN;
    view.area = placement::screenArea(target->w, target->h, full);
    int filterScale = placement::filterScale(view.area);
    view.columns = samples(view.area.width, screenWidth, filterScale);
    view.rows = samples(view.area.height, screenHeight, filterScale);
    // With filtering, the columns where two blocks meet belong to both.
    view.blockColumns.fill({view.area.width, 0});
    for (int x = 0; x < view.area.width; ++x)
        for (int c : {view.columns[x].first, view.columns[x].second}) {
            auto& [left, right] = view.blockColumns[std::size_t(c / screen::blockWidth)];
            left = std::min(left, x), right = std::max(right, x + 1);
        }
}

// The blocks to draw: those changed since the last frame, or all of them when the palette moved.
Blocks blocksToDraw(SDL_Surface* target, std::uint32_t (&colours)[16]) {
    screen::State& s = screen::state();
    Blocks blocks{};
    for (int band = 0; band < screen::bandCount; ++band)
        blocks[band] = s.changedBlocks[band].exchange(0, std::memory_order_acq_rel);
    bool all = view.stale;
    for (int a = 0; a < 16; ++a) {
        std::uint8_t shown = s.palette[a].load(std::memory_order_relaxed);
        all = all || shown != view.shownPalette[a];
        view.shownPalette[a] = shown;
        std::uint32_t rgb = screen::standardColour(shown);
        colours[a] = SDL_MapRGB(target->format, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    if (all) blocks.fill(screen::allBlocks);
    return blocks;
}

// Draws what changed into the window's surface and shows just that.
void present(Clock::time_point now) {
    view.lastPresent = now;
    view.shownVersion = screen::state().version.load(std::memory_order_acquire);
    SDL_Surface* window = SDL_GetWindowSurface(view.window); // a new one after a resize
    SDL_Surface* target = window ? drawingSurface(window) : nullptr;
    if (!target) return; // stays stale: tried again at the next frame
    bool whole = view.stale || target != view.laidOut || target->w != view.laidOutWidth ||
                 target->h != view.laidOutHeight;
    view.stale = whole;
    if (whole) layOut(target);
    std::uint32_t colours[16];
    Blocks blocks = blocksToDraw(target, colours);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    std::vector<SDL_Rect> drawn = drawChanged(target, blocks, colours);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (whole) drawn.assign(1, SDL_Rect{0, 0, target->w, target->h});
    if (target != window)
        for (SDL_Rect rect : drawn) SDL_BlitSurface(target, &rect, window, &rect);
    if (!drawn.empty()) SDL_UpdateWindowSurfaceRects(view.window, drawn.data(), int(drawn.size()));
    view.stale = false;
}

// Without a display SDL falls back to a driver that shows nothing, and the program would wait
// for keys nobody can type; that driver is taken only when asked for by name.
bool realDisplay() {
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return (driver != "offscreen" && driver != "dummy") || SDL_getenv("SDL_VIDEODRIVER");
}

// The window's class is the id of the program's desktop entry, so that docks and task
// switchers tie the window to its entry; SDL reads it from the environment as video starts,
// and a class the user set there stays.
void nameWindowClass() {
    std::string id = VORPELIX_DESKTOP_ID_PREFIX + sdlhost::programName();
    for (const char* variable : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"})
        SDL_setenv(variable, id.c_str(), 0);
}

// The icon the program gave, in the standard colours; nothing when it gave none.
void showIcon() {
    const TileImage& icon = screen::windowIcon();
    SDL_Surface* surface = icon.pixels.empty()
                               ? nullptr
                               : SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32,
                                                                SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return; // a window without an icon still plays
    for (int y = 0; y < icon.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(surface->pixels) +
                                                     std::ptrdiff_t(y) * surface->pitch);
        for (int x = 0; x < icon.width; ++x) {
            std::uint8_t attribute = icon.pixels[std::size_t(y) * icon.width + x];
            row[x] = attribute == iconClear ? 0 : 0xFF000000 | screen::standardColour(attribute);
        }
    }
    SDL_SetWindowIcon(view.window, surface);
    SDL_FreeSurface(surface);
}

std::string displaysTried() {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (!x11 && !wayland) return say(Text::windowNoDisplaySet);
    std::string tried;
    if (x11) tried = "DISPLAY=" + std::string(x11);
    if (wayland) tried += (tried.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + std::string(wayland));
    return say(Text::windowDisplaysTried, {tried});
}
} // namespace

int sdlhost::fittingScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / screenWidth, usableHeight / screenHeight));
}

std::string sdlhost::openWindow() {
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0"); // a window like the others
    sdlhost::watchDisplayErrors();
    nameWindowClass();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
    view.videoStarted = true;
    if (!realDisplay()) return say(Text::windowNoDisplay, {displaysTried()});
    // X11's shared-memory images show just the changed rows, where SDL's default there (a
    // texture of the whole window, drawn with OpenGL) costs a full frame each time.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect usable{0, 0, screenWidth, screenHeight};
    SDL_GetDisplayUsableBounds(0, &usable); // on failure the window opens at scale 1
    int scale = fittingScale(usable.w, usable.h);
    view.window =
        SDL_CreateWindow(programName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         screenWidth * scale, screenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!view.window) return SDL_GetError();
    showIcon();
    if (!SDL_GetWindowSurface(view.window)) return SDL_GetError();
    SDL_StartTextInput();
    showPointerAsAsked();
    present(Clock::now());
    return "";
}

void sdlhost::closeWindow() {
    if (view.frame) SDL_FreeSurface(view.frame);
    if (view.window) SDL_DestroyWindow(view.window);
    if (view.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    view = Window{};
}

void sdlhost::handleWindowEvent(const SDL_Event& event) {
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

void sdlhost::lookSoon(Clock::time_point now) {
    view.busyUntil = now + busySpell;
}

Clock::time_point sdlhost::presentIfDue(Clock::time_point now) {
    showPointerAsAsked();
    bool changed = screen::state().version.load(std::memory_order_acquire) != view.shownVersion;
    // Nothing to show: a look every frame while the screen or the user has been busy lately,
    // else now and then.
    if (!(changed || view.stale) || !view.window)
        return now + (now < view.busyUntil ? frameTime : idleLook);
    if (now - view.lastPresent < frameTime) return view.lastPresent + frameTime;
    present(now);
    view.busyUntil = now + busySpell;
    return now + frameTime;
}

SDL_Point sdlhost::screenPixelAt(int windowX, int windowY) {
    int windowWidth = 1, windowHeight = 1, outputWidth = 1, outputHeight = 1;
    SDL_GetWindowSize(view.window, &windowWidth, &windowHeight);
    SDL_GetWindowSizeInPixels(view.window, &outputWidth, &outputHeight);
    bool full = SDL_GetWindowFlags(view.window) & SDL_WINDOW_FULLSCREEN;
    placement::Area area = placement::screenArea(outputWidth, outputHeight, full);
    // Window and output sizes differ on a display with more pixels per point.
    placement::Pixel p =
        placement::screenPixelAt(area, double(windowX) * outputWidth / std::max(windowWidth, 1),
                                 double(windowY) * outputHeight / std::max(windowHeight, 1));
    return SDL_Point{p.x, p.y};
}

void sdlhost::showFailure(const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, programName().c_str(), message.c_str(),
                             view.window);
}
