// Every hook a backend provides to the code both backends share. Besides these, each backend
// defines the operations of platform.h that reach the machine itself: platformStart,
// platformFinish, setGraphicsMode, delaySeconds, timerSeconds, microTimerStart, microTimerRead
// and countingPasses.
#pragma once

#include "music.h"
#include "platform.h"

#include <string>
#include <vector>

namespace host {
// Text printed before the graphics mode, already converted to UTF-8.
void consoleWrite(const std::string& utf8);
// One line for the terminal's error output, already converted to UTF-8, without its line end.
void warningWrite(const std::string& utf8);
// A file was written, a file is about to be read, or the current directory is about to be
// listed: a host that keeps the files elsewhere saves that one file, or loads it or the folder
// again, before the program goes on. `path` is the file's own (UTF-8, links followed on writing).
// Returns why that failed, no problem when it went well.
FileProblem fileWritten(const std::string& path);
FileProblem fileOpening(const std::string& path);
FileProblem folderListing();
// The lock of FileLock on the file `path`: a handle for unlockFile, or -1 when none was taken.
int lockFile(const std::string& path);
void unlockFile(const std::string& path, int handle);
// The notes of one playMusic call; in foreground mode the call returns once they have sounded.
void queueNotes(const std::vector<music::Note>& notes, bool foreground);
// The next key or mouse event from the backend's buffer, in the order they came: an empty one
// (no key, no button) when none is waiting and `wait` is false.
InputEvent nextInput(bool wait);
} // namespace host
