// The folder hooks of the desktop's host: the files live in the current directory itself, and the
// lock is an flock beside the file (the headless twin has its own, with a slow disk to choose).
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
int host::lockFile(const std::string& path) {
    return files::lockBeside(path);
}
void host::unlockFile(const std::string& path, int handle) {
    files::unlockBeside(path, handle);
}
