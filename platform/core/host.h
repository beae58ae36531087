// What each backend provides to the code both backends share.
#pragma once

#include "music.h"

#include <string>
#include <vector>

namespace host {
// Text printed before the graphics mode, already converted to UTF-8.
void consoleWrite(const std::string& utf8);
// One line for the terminal's error output, already converted to UTF-8, without its line end.
void warningWrite(const std::string& utf8);
// The notes of one playMusic call; in foreground mode the call returns once they have sounded.
void queueNotes(const std::string& text, const std::vector<music::Note>& notes, bool foreground);
} // namespace host
