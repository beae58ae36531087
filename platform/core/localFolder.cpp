// The folder hooks of the desktop's hosts, SDL and the headless twin: the files live in the
// current directory itself, and the lock is an flock on the file itself.
#include "files.h"
#include "host.h"

FileProblem host::fileWritten(const std::string&) {
    return {};
}
FileProblem host::fileOpening(const std::string&) {
    return {};
}
FileProblem host::folderListing() {
    return {};
}
int host::lockFile(const std::string& path, bool wait) {
    return files::lockFileItself(path, wait);
}
void host::unlockFile(const std::string&, int handle) {
    files::unlockFileItself(handle);
}
