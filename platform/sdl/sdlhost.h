// What the files of the SDL backend share. SDL stays inside this folder: platform.h never sees it.
//
// Two threads: the program logic runs on the main thread, and a host thread, started by
// setGraphicsMode(), owns the window, pumps SDL's events and presents the screen buffer. They
// meet only in the relaxed atomics of the screen buffer and in the signals below.
#pragma once

#include "platform.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sdlhost {
using Clock = std::chrono::steady_clock;

// One lock and one condition for everything the logic thread waits on, so that every wait wakes
// at once when the window closes.
struct Signals {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<InputEvent> input; // keys as pollKey() returns them, and mouse events
    bool quit = false;            // the window was closed
};
Signals& signals();

// host.cpp
const std::string& programName();
bool windowOpen();
void requestQuit(); // host thread: the user closed the window
// A closed window ends the program at once: the logic thread finishes the platform and exits
// with status 0 from the call it was in (a read or a wait), so game and editor code never see
// it. Nothing is written on the way out; the platform's own writes are whole or not at all.
bool windowClosed();
[[noreturn]] void endOnClose();
void endIfClosed(); // logic thread
// Logic thread: sleeps until `deadline`, but ends the program at once when the window closes.
void waitUntil(Clock::time_point deadline);
std::string messageLine(const std::string& message); // with the program's name in front
// Ends the program from a thread other than the logic's, for a signal or a display gone: says
// `why` (when not empty), lets the file being written finish, writes the file kept for an
// abrupt end, ends the message box, and ends with `signalNumber` (when not 0) or `status`.
[[noreturn]] void endFromOutside(const std::string& why, int status, int signalNumber = 0);

// xerrors.cpp: before SDL's video starts, so that a late wake of a closed window is no error
// and a lost window or display ends the program with endFromOutside.
void watchDisplayErrors();

// window.cpp, host thread only
std::string openWindow(); // "" or why it failed
void closeWindow();
void handleWindowEvent(const SDL_Event& event);
void toggleFullScreen();
// Presents the screen when it changed or was uncovered, at most 60 times a second; returns when
// to look again.
Clock::time_point presentIfDue(Clock::time_point now);
void lookSoon(Clock::time_point now); // after input: look every frame for a while
void showFailure(const std::string& message);
// The screen pixel under a point given in window coordinates; off the screen on the black bars.
SDL_Point screenPixelAt(int windowX, int windowY);
int fittingScale(int usableWidth, int usableHeight);

// keyboard.cpp
struct PcKey {
    std::string key;         // as pollKey() delivers it; "" when the press brings no key
    bool unlessText = false; // a text input of the same key press replaces it
};
// The key a key press brings; characters come as text input instead.
PcKey sdlKeyToPcKey(SDL_Keycode key);
// The keys that a text input brings: one per character that code page 437 can show.
std::vector<std::string> textToPcKeys(const std::string& utf8);
void handleKeyEvent(const SDL_Event& event); // host thread
void releaseHeldKey();                       // host thread, after each round of events
void pushKey(const std::string& key);        // dropped when the buffer is full
void pushMouse(const MouseEvent& event);

// gamepads.cpp, host thread
void openGamepads();
void closeGamepads();
void handleGamepadEvent(const SDL_Event& event);
int connectedGamepads(); // any thread

// mouse.cpp, host thread
void handleMouseEvent(const SDL_Event& event);
// Shows or hides the pointer as the program asked (useMouse), at every round of events.
void showPointerAsAsked();

// speaker.cpp, logic thread
void closeSpeaker();
bool speakerStuck(); // the sound device's opening never came back
} // namespace sdlhost
