// Program start and end, the screen's handover to the page, and the text console.
#include "webhost.h"

#include "../core/host.h"
#include "platform.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

namespace {
std::string programName = "vorpelix";

// The page draws the screen from the program's memory at every animation frame in which its
// version has moved on.
EM_JS(void, showScreen,
      (const void* pixels, const void* palette, const void* version, const std::uint32_t* colours),
      {
          Module.host.showScreen(pixels, palette, version,
                                 HEAPU32.slice(colours >> 2, (colours >> 2) + 16));
      });
EM_JS(void, reportEnd, (int status, const char* message),
      { Module.host.end(status, UTF8ToString(message)); });
EM_JS(void, writeConsole, (const char* text), { Module.host.console(UTF8ToString(text)); });
EM_JS(void, writeWarning, (const char* text), { Module.host.warning(UTF8ToString(text)); });

// Messages of the platform name the program already; others get its name in front.
std::string messageLine(const std::string& message) {
    if (message.compare(0, programName.size() + 1, programName + ":") == 0) return message;
    return programName + ": " + message;
}
} // namespace

// For the page: where the screen goes in a stage of `width` x `height` device pixels, as
// {x, y, width, height}. The page fits it as a full-screen display would be, window or not.
extern "C" EMSCRIPTEN_KEEPALIVE const int* webScreenArea(int width, int height) {
    static std::array<int, 4> area;
    placement::Area a = placement::screenArea(width, height, true);
    area = {a.x, a.y, a.width, a.height};
    return area.data();
}

const std::string& webhost::programName() {
    return ::programName;
}

void platformStart(int argc, char** argv, const std::string& name) {
    programName = name;
    std::string tail;
    for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
    files::setCommandTail(cp437::fromUtf8(tail));
    texts::chooseAsAsked(name);
    webhost::openGameFolder();
}

int platformFinish(const ProgramExit& end) {
    reportEnd(end.status, end.message.empty() ? "" : messageLine(end.message).c_str());
    return end.status;
}

void setGraphicsMode() {
    screen::reset();
    auto& s = screen::state();
    s.graphicsMode = true;
    std::array<std::uint32_t, 16> colours{};
    for (int n = 0; n < 16; ++n) colours[n] = screen::standardColour(n);
    showScreen(s.pixels.data(), s.palette.data(), &s.version, colours.data());
}

void host::consoleWrite(const std::string& utf8) {
    writeConsole(utf8.c_str());
}
void host::warningWrite(const std::string& utf8) {
    writeWarning(utf8.c_str());
}
