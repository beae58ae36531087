// Program start and end, the host thread with its event loop, and the signals between the
// program logic and the host thread.
#include "sdlhost.h"

#include "../core/host.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <future>
#include <pthread.h>
#include <sys/prctl.h>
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
    sdlhost::endFromOutside("", 0);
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
void watchSignals(sigset_t endingSignals) {
    int number = 0;
    while (sigwait(&endingSignals, &number) != 0) {}
    sdlhost::endFromOutside("", 128 + number, number);
}

// Mended: after a kill -9 of the program, the helper that shows its message box stayed on (its
// parent then init), deaf to SIGTERM, SIGINT and SIGHUP, which it inherited blocked. A process
// forked by this one takes the ending signals again, and the box's helper is ended by the
// kernel when the program goes, however it goes.
std::atomic<bool> showingBox{false}; // the host thread is in the message box's call
pid_t programId = 0;

void readyChildProcess() { // in the child, just after the fork: async-signal-safe calls only
    if (showingBox) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != programId) _exit(1); // the program ended before the line above
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void showFailureBox(const std::string& message) {
    showingBox = true;
    sdlhost::showFailure(message);
    showingBox = false;
}

std::atomic<bool> endingFromOutside{false}; // a thread other than the logic's ends the program

// Every thread started later inherits the blocked signals, so only the watcher takes them.
void startSignalWatcher() {
    programId = getpid();
    pthread_atfork(nullptr, nullptr, readyChildProcess);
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
            showFailureBox(hostSide.failure);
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

// Writes the file kept for an abrupt end, after the write in progress; says where it went.
void endWritesSayingSo() {
    std::string kept = files::endWrites();
    if (!kept.empty()) std::fprintf(stderr, "%s\n", sdlhost::messageLine(kept).c_str());
}
} // namespace

// Messages of the platform name the program already; others get its name in front.
std::string sdlhost::messageLine(const std::string& message) {
    const std::string& name = hostSide.programName;
    if (message.compare(0, name.size() + 1, name + ":") == 0) return message;
    return name + ": " + message;
}

void sdlhost::endFromOutside(const std::string& why, int status, int signalNumber) {
    // The box's helper is a copy of this process, X connection and all: it just ends.
    if (getpid() != programId) std::_Exit(status);
    // Another thread is ending the program already, and will end this one with it.
    if (endingFromOutside.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    if (!why.empty()) std::fprintf(stderr, "%s\n", messageLine(why).c_str());
    endWritesSayingSo();
    endChildProcesses();
    if (signalNumber != 0) {
        std::signal(signalNumber, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signalNumber);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(signalNumber); // ends the process with the signal's own status
    }
    std::_Exit(status);
}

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
    texts::chooseAsAsked(programName);
}

int platformFinish(const ProgramExit& end) {
    hostSide.finishing = true;
    linkClose(); // the other machine hears that the game closed, not 5 seconds of silence

    if (!end.message.empty())
        std::fprintf(stderr, "%s\n", sdlhost::messageLine(end.message).c_str());
    if (sdlhost::windowClosed()) endWritesSayingSo();
    sdlhost::closeSpeaker();
    stopHost(end.message);
    std::fflush(stdout);
    // Another thread is ending the program (a signal ended the message box, say): it ends the
    // process with the status of that end.
    while (endingFromOutside) std::this_thread::sleep_for(std::chrono::seconds(1));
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
    throw ProgramExit{1, say(Text::windowCannotOpen, {hostSide.programName, error})};
}

void host::consoleWrite(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}
void host::warningWrite(const std::string& utf8) {
    std::fprintf(stderr, "%s\n", utf8.c_str());
}
