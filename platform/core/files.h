#pragma once

#include <optional>
#include <string>

namespace files {
void setCommandTail(const std::string& text);
// Names of files being written: ".FILE.MAKER.LETTERS.vorpelix-new" beside the file they replace,
// with the number of the process that writes and six random letters or digits.
std::string temporaryName(const std::string& file, long maker, const std::string& letters);
// How the names of files being written end, and of the entries kept while a lock waited.
inline const std::string temporarySuffix = ".vorpelix-new";
inline const std::string pendingSuffix = ".vorpelix-pending";
struct Temporary {
    std::string file;
    long maker = 0;
    std::string letters;
};
// The parts of a name that temporaryName makes (with `suffix` in place of temporarySuffix);
// nothing for any other name.
std::optional<Temporary> parseTemporaryName(const std::string& name,
                                            const std::string& suffix = temporarySuffix);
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
// advisory flock on the file itself, where its links lead, or on its folder while there is no
// such file. Nothing is made or removed for it. Waits for it when `wait`, else returns lockBusy
// while another holds it; -1 when none can be taken (the name is a folder, a FIFO, a file that
// may not be read).
constexpr int lockBusy = -2;
int lockFileItself(const std::string& path, bool wait);
void unlockFileItself(int handle);

} // namespace files
