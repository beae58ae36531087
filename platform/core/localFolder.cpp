// The folder hooks of the desktop's host: the files live in the current directory itself, and the
// lock is an flock on the file itself (the headless twin has its own, with a slow disk to choose).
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
