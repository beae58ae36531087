#pragma once

#include <optional>
#include <string>

namespace files {
void setCommandTail(const std::string& text);
// Names of files being written: ".FILE.MAKER.LETTERS.vorpelix-new" beside the file they replace,
// with the number of the process that writes and six random letters or digits.
std::string temporaryName(const std::string& file, long maker, const std::string& letters);
struct Temporary {
    std::string file;
    long maker = 0;
    std::string letters;
};
// The parts of a name that temporaryName makes; nothing for any other name.
std::optional<Temporary> parseTemporaryName(const std::string& name);
// Removes the temporary files that writes of an ended program left in the current folder.
void removeLeftTemporaries();
// Waits until no file is being written and keeps every later write from starting; for a program
// about to end.
void holdWrites();
bool writing(); // a file is being written now
// For a program about to end, on any thread: holds the writes as holdWrites() does, writes the
// kept file (keepForAnAbruptEnd) and removes this program's temporary files. Returns the line
// that says where the kept file went, or why it could not be written; "" when none was kept.
std::string endWrites();
void allowWrites(); // after holdWrites or endWrites, for the headless twin's next run
// The lock of a file that programs on one machine (or over a network file system) share: an
// advisory flock on ".NAME.lock" beside the file, there while the lock is held. Waits for it; -1
// when no lock file can be made.
int lockBeside(const std::string& path);
void unlockBeside(const std::string& path, int handle);

} // namespace files
