// Everything a backend provides, and everything it may use of the code all backends share: a
// new host includes this header and defines the twenty-seven functions below (docs/porting.md says
// how the three hosts do it). A host that keeps the files in a local folder takes the five file
// functions from platform/core/localFolder.cpp, and a desktop host may take the ten link
// functions from platform/enet/network.cpp. The programs run on one logic thread; "logic thread"
// below is the thread that calls main(). A host may run threads of its own (the SDL host has one
// for the window), but only these functions are called by the shared code.
#pragma once

#include "core.h"       // the shared code's state, for a host that resets it between runs
#include "cp437.h"      // code page 437 to and from UTF-8
#include "files.h"      // the command tail, temporary files and whole writes at the end
#include "input.h"      // gamepads, key places, the mouse and touch as the programs asked for them
#include "music.h"      // the notes of a playMusic text
#include "placement.h"  // where the 640 x 480 screen goes on a window or a display
#include "platform.h"   // the services the programs call
#include "screen.h"     // the screen's attributes and palette, to be shown
#include "squarewave.h" // the speaker's notes as samples
#include "texts.h"      // the language of the texts

#include <cstdint>
#include <string>
#include <vector>

// Declared in platform.h for the programs, defined by each host; all on the logic thread.
// Before anything else: the command line (files::setCommandTail) and the current folder, where
// the programs' files are.
void platformStart(int argc, char** argv, const std::string& programName);
// The last call: reports `end.message` (when not empty) on the error output, closes what the
// host opened and returns the exit status `end.status`.
int platformFinish(const ProgramExit& end);
// Shows the screen of screen::state() from now on (it is reset to black first) and keeps
// showing it as it changes, until the program ends.
void setGraphicsMode();
// Waits that hold the program up; a host with a window keeps it alive meanwhile.
void delaySeconds(double seconds);
void countingPasses(std::int64_t passes); // see platform.h: passes x 200 ns, measured from now
// The longest run a host waits for, a day of passes: far from overflowing its clock.
constexpr std::int64_t countingPassLimit = 86'400'000'000'000 / countingPassNanoseconds;
// Seconds since midnight, as the programs' clock; the micro timer measures a short span in
// microseconds (the pacing's calibration).
double timerSeconds();
void microTimerStart();
double microTimerRead();
// Network play's link to one other machine, as platform.h describes each: whole messages,
// reliably and in order, and beside them unreliable ones that may be lost or overtaken; a host
// without a network says why in linkHost and linkJoin.
bool linkHost(int port, std::string& why);
bool linkJoin(const std::string& address, int port, std::string& why);
bool linkReceive(double seconds, std::string& message);
LinkState linkState();
std::string linkPeerName();
std::string linkGoneReason();
void linkSend(const std::string& message);
void linkSendUnreliable(const std::string& message);
void linkClose();
void linkKeepAlive(const std::string& message, double everySeconds);

namespace host {
// Logic thread: text printed before the graphics mode, already converted to UTF-8.
void consoleWrite(const std::string& utf8);
// Logic thread: one line for the terminal's error output, in UTF-8, without its line end.
void warningWrite(const std::string& utf8);
// Logic thread: a file was written, a file is about to be read, or the current folder is about
// to be listed. A host that keeps the files elsewhere saves that one file, or loads it or the
// folder again, before the program goes on. `path` is the file's own (UTF-8, links followed on
// writing). Returns why that failed, no problem when it went well.
FileProblem fileWritten(const std::string& path);
FileProblem fileOpening(const std::string& path);
FileProblem folderListing();
// Logic thread: the lock of FileLock on the file `path`, which other programs using the same
// folder see: a handle for unlockFile, or -1 when none was taken. Waits while another holds it
// when `wait`, else returns -2 then.
int lockFile(const std::string& path, bool wait);
void unlockFile(const std::string& path, int handle);
// Logic thread: the notes of one playMusic call. In foreground mode the call returns once they
// have sounded; in background mode at once, the notes queued behind those still sounding.
void queueNotes(const std::vector<music::Note>& notes, bool foreground);
// Logic thread: the next key or mouse event from the host's buffer, in the order they came; an
// empty one (no key, no button) when none is waiting and `wait` is false. Keys as pollKey()
// returns them: a key without a character is CHR 0 and its scan code. A host that can be closed
// ends the program here (and in its waits) at once, with status 0.
InputEvent nextInput(bool wait);
} // namespace host
