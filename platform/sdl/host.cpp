// Program start and end, the host thread with its event loop, and the signals between the
// program logic and the host thread.
#include "sdlhost.h"

#include "../core/cp437.h"
#include "../core/files.h"
#include "../core/host.h"
#include "../core/screen.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace {
using sdlhost::Clock;

// After a close, a program that has not ended by then (a long computation that calls no
// keyboard, delay or music operation) is ended by the host, but never while it writes a file.
constexpr auto closeGrace = std::chrono::seconds(2);

struct Host {
    std::string programName = "vorpelix";
    std::thread thread;
    std::atomic<bool> open{false};      // the window exists
    std::atomic<bool> stop{false};      // platformFinish asks the host thread to end
    std::atomic<bool> finishing{false}; // the logic thread has reached platformFinish
    std::string failure;                // written before `stop`, read by the host after it
    Clock::time_point closedAt{};       // host thread only
};
// Never destroyed: when the display goes away, Xlib ends the process from the host thread with
// exit(), and destroying a running thread or a condition variable that the logic thread waits on
// would then abort or hang instead of ending.
Host& hostSide = *new Host;

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        sdlhost::requestQuit();
        break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
        sdlhost::handleKeyEvent(event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
        sdlhost::handleGamepadEvent(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
        sdlhost::handleMouseEvent(event);
        break;
    default:
        sdlhost::handleWindowEvent(event);
        break;
    }
}

void endIfStuck(Clock::time_point now) {
    if (hostSide.closedAt == Clock::time_point{} || hostSide.finishing) return;
    // Mended: a save on a slow disk was cut off 2 s after the close; the grace now starts when
    // the write has ended.
    if (files::writing()) hostSide.closedAt = now;
    if (now - hostSide.closedAt <= closeGrace) return;
    files::holdWrites();
    std::_Exit(0);
}

// The processes this one started: the helper that SDL forks to show a message box.
void endChildProcesses() {
    DIR* processes = opendir("/proc");
    if (!processes) return;
    while (dirent* entry = readdir(processes)) {
        pid_t pid = pid_t(std::atol(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t end = line.rfind(')');
        if (end == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + end + 1, " %c %ld", &state, &parent) == 2 &&
            parent == long(getpid()))
            kill(pid, SIGKILL);
    }
    closedir(processes);
}

// Mended: SIGTERM, SIGINT and SIGHUP cut a file being written, and did nothing while a message
// box was shown. They end the program once no file is being written, message box and all.
std::atomic<int> endingSignal{0}; // the signal that is ending the program, once one came

void watchSignals(sigset_t endingSignals) {
    int number = 0;
    while (sigwait(&endingSignals, &number) != 0) {}
    endingSignal = number; // before the message box goes, so the program does not end on its own
    files::holdWrites();
    endChildProcesses();
    std::signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(number); // ends the process with the signal's own status
    std::_Exit(128 + number);
}

// Every thread started later inherits the blocked signals, so only the watcher takes them.
void startSignalWatcher() {
    sigset_t endingSignals;
    sigemptyset(&endingSignals);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endingSignals, number);
    pthread_sigmask(SIG_BLOCK, &endingSignals, nullptr);
    std::thread(watchSignals, endingSignals).detach();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void runEventLoop() {
    auto nextLook = Clock::now();
    while (!hostSide.stop) {
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextLook - Clock::now());
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(std::clamp<long>(wait.count(), 1, 100)))) {
            handleEvent(event);
            while (SDL_PollEvent(&event)) handleEvent(event);
            sdlhost::releaseHeldKey();
            sdlhost::lookSoon(Clock::now()); // the program's answer is drawn in a moment
        }
        auto now = Clock::now();
        nextLook = sdlhost::presentIfDue(now);
        endIfStuck(now);
    }
}

void runHost(std::promise<std::string> opened) {
    std::string error = sdlhost::openWindow();
    hostSide.open = error.empty();
    if (hostSide.open) sdlhost::openGamepads();
    opened.set_value(error);
    if (hostSide.open) {
        runEventLoop();
        if (!hostSide.failure.empty() && hostSide.closedAt == Clock::time_point{})
            sdlhost::showFailure(hostSide.failure);
    }
    hostSide.open = false;
    sdlhost::closeGamepads();
    sdlhost::closeWindow();
    SDL_TLSCleanup(); // SDL keeps per-thread data, and it did not start this thread
}

void stopHost(const std::string& failure) {
    if (!hostSide.thread.joinable()) return;
    hostSide.failure = failure;
    // Mended: a wake event pushed here reached X after the host had destroyed the window, and
    // Xlib ended the program with status 1 at its close. The host looks at `stop` at least ten
    // times a second anyway.
    hostSide.stop = true;
    hostSide.thread.join();
}

// Messages of the platform name the program already; others get its name in front.
std::string messageLine(const std::string& message) {
    const std::string& name = hostSide.programName;
    if (message.compare(0, name.size() + 1, name + ":") == 0) return message;
    return name + ": " + message;
}
} // namespace

sdlhost::Signals& sdlhost::signals() {
    static Signals& instance = *new Signals; // never destroyed, as hostSide
    return instance;
}

const std::string& sdlhost::programName() {
    return hostSide.programName;
}
bool sdlhost::windowOpen() {
    return hostSide.open;
}

void sdlhost::requestQuit() {
    if (hostSide.closedAt == Clock::time_point{}) hostSide.closedAt = Clock::now();
    auto& s = signals();
    {
        std::lock_guard lock(s.mutex);
        s.quit = true;
    }
    s.changed.notify_all();
}

bool sdlhost::windowClosed() {
    std::lock_guard lock(signals().mutex);
    return signals().quit;
}

void sdlhost::endOnClose() {
    std::exit(platformFinish(ProgramExit{0, ""}));
}

void sdlhost::endIfClosed() {
    if (windowClosed()) endOnClose();
}

void sdlhost::waitUntil(Clock::time_point deadline) {
    auto& s = signals();
    bool closed = false;
    {
        std::unique_lock lock(s.mutex);
        closed = s.changed.wait_until(lock, deadline, [&] { return s.quit; });
    }
    if (closed) endOnClose();
}

void platformStart(int argc, char** argv, const std::string& programName) {
    hostSide.programName = programName;
    startSignalWatcher();
    files::removeLeftTemporaries();
    std::string tail;
    for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
    files::setCommandTail(cp437::fromUtf8(tail));
}

int platformFinish(const ProgramExit& end) {
    hostSide.finishing = true;
    if (!end.message.empty()) std::fprintf(stderr, "%s\n", messageLine(end.message).c_str());
    sdlhost::closeSpeaker();
    stopHost(end.message);
    std::fflush(stdout);
    // A signal ended the message box: the watcher ends the process with the signal's status.
    while (endingSignal != 0) std::this_thread::sleep_for(std::chrono::seconds(1));
    // SDL cannot be shut down under an audio library that never came back: end without it.
    if (sdlhost::speakerStuck()) std::_Exit(end.status);
    if (SDL_WasInit(0) != 0) SDL_Quit();
    return end.status;
}

void setGraphicsMode() {
    screen::reset();
    screen::state().graphicsMode = true;
    if (hostSide.thread.joinable()) return; // the window is open already
    std::promise<std::string> opened;
    auto result = opened.get_future();
    hostSide.thread = std::thread(runHost, std::move(opened));
    std::string error = result.get();
    if (error.empty()) return;
    hostSide.thread.join();
    throw ProgramExit{1, hostSide.programName + ": cannot open the window: " + error};
}

void host::consoleWrite(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}
void host::warningWrite(const std::string& utf8) {
    std::fprintf(stderr, "%s\n", utf8.c_str());
}

