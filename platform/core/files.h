#pragma once

#include <string>

namespace files {
void setCommandTail(const std::string& text);
// Removes the temporary files that writes of an ended program left in the current folder.
void removeLeftTemporaries();
// Waits until no file is being written and keeps every later write from starting; for a program
// about to end.
void holdWrites();
bool writing(); // a file is being written now

} // namespace files
