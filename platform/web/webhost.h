// What the files of the browser backend share. Emscripten stays inside this folder.
//
// One thread: the program runs on the page's own, and every blocking operation (a key wait, a
// delay, the counting passes, foreground music, saving the folder) yields to the browser through
// Asyncify, so that the page keeps drawing and taking keys meanwhile. The page's script
// (page/page.js) keeps the canvas, the key queue and the speaker; the C++ side reaches it
// through Module.host. (The JavaScript inside the C++ sources does without "=>" and "===": the
// formatter would split them.)
#pragma once

#include <string>

namespace webhost {
// host.cpp
const std::string& programName();

// time.cpp
double nowMilliseconds();
// Yields to the browser until the page's clock reaches `deadline` (milliseconds); `byFrame`: a
// wait of the game's pace, which wakes the page no more often than once a display frame.
void sleepUntil(double deadline, bool byFrame = false);
// A wait of another kind: the next run of counting passes starts from now, not where the last
// one ended.
void breakPacing();

// gamepads.cpp
// Reads the pads, queueing the keys of new presses; whether any pad is connected, so that a
// wait for a key looks at them again and again.
bool readGamepads();
std::string takePadKey(); // "" when none is queued

// folder.cpp
// Mounts the game folder from the browser's storage, adds the shipped files the player does not
// have yet, and makes it the current directory.
void openGameFolder();
} // namespace webhost
