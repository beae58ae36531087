// Channel 1: text files in the current directory, read whole at opening and written whole at
// closing. A written file replaces the old one only once every byte is on disk (a new file beside
// it, then a rename), so a crash or a full disk never leaves a cut file.
#include "files.h"

#include "core.h"

#include "cp437.h"
#include "host.h"
#include "platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
using Mode = core::FileMode;
using Channel = core::FileChannel;

core::State& shared() {
    return core::state();
}
Channel& channel() {
    return core::state().channel;
}

std::string hostPath(const std::string& name) {
    return cp437::toUtf8(name, true);
}

// The problem of an operation on the file `name`; the channel is closed.
FileProblem problem(const std::string& what, std::string name, const std::string& why) {
    channel() = Channel{};
    bool reading = what == "read", opening = what == "open";
    Text message = reading   ? Text::fileCannotRead
                   : opening ? Text::fileCannotOpen
                             : Text::fileCannotWrite;
    std::string reason =
        reading ? why : say(opening ? Text::fileCannotOpenIt : Text::fileCannotWriteIt, {why});
    return {say(message, {cp437::toUtf8(name), why}), reason};
}

// Why a read ran past the end: the file's lines, counted as CR LF, or LF alone, which this
// reader does not take as a line end.
std::string endOfFileReason(const std::string& data) {
    size_t lines = 0, bareLineFeeds = 0;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] == '\n') ++(i > 0 && data[i - 1] == '\r' ? lines : bareLineFeeds);
    if (bareLineFeeds > 0) return say(Text::fileNoCarriageReturn);
    return lines == 1 ? say(Text::filePastEndOneLine)
                      : say(Text::filePastEnd, {std::to_string(lines)});
}

FileProblem readable() {
    if (channel().mode != Mode::Reading) return {say(Text::fileNoneReading), ""};
    if (channel().position >= channel().data.size())
        return problem("read", channel().name, endOfFileReason(channel().data));
    return {};
}

Channel& writing() {
    if (channel().mode != Mode::Writing) throw FileFailure{say(Text::fileNoneWriting), ""};
    return channel();
}

bool atEnd() {
    return channel().position >= channel().data.size();
}
char peek() {
    return atEnd() ? '\0' : channel().data[channel().position];
}
void skipWhile(const char* set) {
    while (!atEnd() && std::strchr(set, peek()) && peek() != '\0') ++channel().position;
}
// Consumes the comma or CR LF that ends an item.
void endItem() {
    if (peek() == ',') {
        ++channel().position;
    } else if (peek() == '\r') {
        ++channel().position;
        if (peek() == '\n') ++channel().position;
    }
}

int numberValue(const std::string& token) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
    long value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        value = std::min(value * 10 + (token[i] - '0'), 100000L);
    value = negative ? -value : value;
    return int(std::clamp(value, -32768L, 32767L)); // 16-bit like every number in the files
}

bool maskMatches(const std::string& mask, const std::string& name) {
    if (mask.empty()) return name.empty();
    if (mask[0] == '*')
        return maskMatches(mask.substr(1), name) ||
               (!name.empty() && maskMatches(mask, name.substr(1)));
    if (name.empty()) return false;
    return (mask[0] == '?' || mask[0] == name[0]) && maskMatches(mask.substr(1), name.substr(1));
}

// Files larger than this are refused unread: real ones are a few hundred bytes, and reading a
// huge one whole would take all memory.
constexpr off_t largestFile = 1 << 20;

std::mutex writeLock;
std::condition_variable writeDone;
bool writeRunning = false;
bool writesHeld = false;

// Marks one whole write, so that a close or a signal lets it finish.
struct WriteInProgress {
    WriteInProgress() {
        std::unique_lock lock(writeLock);
        writeDone.wait(lock, [] { return !writesHeld; });
        writeRunning = true;
    }
    ~WriteInProgress() {
        std::lock_guard lock(writeLock);
        writeRunning = false;
        writeDone.notify_all();
    }
};

namespace fs = std::filesystem;

// Mended: a save replaced a symbolic link by a plain file; it now writes where the link points.
fs::path followLinks(fs::path path) {
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
        fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

struct WriteTarget {
    fs::path path;
    bool exists = false;
    mode_t mode = 0;
};

// Where a write of `name` lands, or the problem that the write would meet.
FileProblem writeTarget(const std::string& name, WriteTarget& target) {
    if (name.empty()) return problem("write", name, say(Text::fileEmptyName));
    target = WriteTarget{followLinks(hostPath(name))};
    struct stat old {};
    if (stat(target.path.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) return problem("write", name, say(Text::fileIsFolder));
        if (!S_ISREG(old.st_mode)) return problem("write", name, say(Text::fileNotRegular));
        // Mended: a file the user may not write (say one made read-only on purpose) was replaced.
        if (access(target.path.c_str(), W_OK) != 0)
            return problem("write", name, std::strerror(errno));
        target.exists = true;
        target.mode = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        return problem("write", name, std::strerror(errno));
    }
    fs::path folder = target.path.parent_path().empty() ? "." : target.path.parent_path();
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return problem("write", name, std::strerror(errno));
    return {};
}

std::string randomLetters() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::string out;
    for (int i = 0; i < 6; ++i) out += letters[source() % 36];
    return out;
}

// A new file of a name nobody else uses, never opened through a link or onto a folder.
int createTemporary(const fs::path& target, mode_t mode, fs::path& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.parent_path() /
                    files::temporaryName(target.filename(), getpid(), randomLetters());
        int fd =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += size_t(wrote);
    }
    return true;
}

// Mended: a rename is on disk only once its folder is, so a power loss soon after a save could
// bring the old file back (or none, for a new one); the folder is flushed after the rename. A
// folder that cannot be opened for reading (mode 0300) or a file system that cannot flush
// folders (EINVAL) keeps the rename as it is: only a failing flush is a failed write.
int flushFolderOf(const fs::path& file) {
    fs::path folder = file.parent_path().empty() ? "." : file.parent_path();
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return error;
}

// Before the write ends, so that an end of the program that waits for it finds nothing kept.
void forgetKeptFileOnceWritten(const std::string& name) {
    std::lock_guard lock(writeLock);
    if (!shared().kept.untilWritten.empty() && shared().kept.untilWritten == name)
        shared().kept = core::KeptFile{};
}

FileProblem writeWholeFile(const std::string& name, const std::string& bytes) {
    WriteInProgress marked;
    WriteTarget target;
    if (FileProblem refused = writeTarget(name, target); refused.any()) return refused;
    fs::path temporary;
    int fd = createTemporary(target.path, target.exists ? 0600 : 0666, temporary);
    if (fd < 0) return problem("write", name, std::strerror(errno));
    // Mended: the new file came back as 0644 whatever the old one's mode was.
    bool written =
        writeAll(fd, bytes) && (!target.exists || fchmod(fd, target.mode) == 0) && fsync(fd) == 0;
    int error = errno;
    written = close(fd) == 0 && written;
    if (written && std::rename(temporary.c_str(), target.path.c_str()) == 0) {
        // The new file is in place, but not known to be on disk: said as a failed write.
        if (int folderError = flushFolderOf(target.path))
            return problem("write", name, std::strerror(folderError));
        forgetKeptFileOnceWritten(name);
        return host::fileWritten(target.path.string());
    }
    error = written ? errno : error;
    unlink(temporary.c_str());
    return problem("write", name, std::strerror(error));
}

// `name` with "-N" before its first dot: the N-th name tried for a kept file.
std::string numberedName(const std::string& name, int number) {
    if (number == 1) return name;
    size_t dot = std::min(name.find('.', 1), name.size());
    return name.substr(0, dot) + "-" + std::to_string(number) + name.substr(dot);
}

// Puts the flushed temporary file in place under the first free numbered name of `name`, never
// over an existing file, even one that another program makes meanwhile: a hard link fails
// where the name is taken. Where the file system has no hard links, the name is looked at
// first. Returns the name taken, or "" with errno set.
std::string placeUnderAFreeName(const fs::path& temporary, const std::string& name) {
    for (int number = 1; number <= 100; ++number) {
        std::string candidate = numberedName(name, number);
        std::string path = hostPath(candidate);
        if (link(temporary.c_str(), path.c_str()) == 0) {
            unlink(temporary.c_str());
            return candidate;
        }
        if (errno == EEXIST) continue;
        struct stat taken {};
        if (lstat(path.c_str(), &taken) == 0) continue;
        if (std::rename(temporary.c_str(), path.c_str()) == 0) return candidate;
        return "";
    }
    errno = EEXIST;
    return "";
}

// Writes the kept file whole under a free name; the line that says where it went, or why not.
std::string writeKeptFile(const core::KeptFile& kept) {
    fs::path temporary;
    int fd = createTemporary(hostPath(kept.name), 0666, temporary);
    bool written = fd >= 0 && writeAll(fd, kept.data) && fsync(fd) == 0;
    int error = errno;
    written = fd >= 0 && close(fd) == 0 && written;
    std::string placed = written ? placeUnderAFreeName(temporary, kept.name) : "";
    if (!placed.empty()) {
        flushFolderOf(hostPath(placed));
        return say(Text::fileKeptIn, {kept.what, cp437::toUtf8(placed)});
    }
    error = written ? errno : error;
    if (fd >= 0) unlink(temporary.c_str());
    return say(Text::fileNotKept, {kept.what, cp437::toUtf8(kept.name), std::strerror(error)});
}
} // namespace

std::string files::temporaryName(const std::string& file, long maker, const std::string& letters) {
    return "." + file + "." + std::to_string(maker) + "." + letters + temporarySuffix;
}

namespace {
std::string sideName(const std::string& file, long maker, const std::string& letters,
                     const std::string& suffix) {
    std::string name = files::temporaryName(file, maker, letters);
    return name.substr(0, name.size() - files::temporarySuffix.size()) + suffix;
}
} // namespace

// Exactly the names that temporaryName makes (of a file with a name), so nothing else is
// ever removed as a temporary file.
// Mended: a process number with a leading zero was taken, and a short file's temporary from a
// process with a short number was not.
std::optional<files::Temporary> files::parseTemporaryName(const std::string& name,
                                                          const std::string& suffix) {
    const size_t shortest = std::string(".f.1.abcdef").size() + suffix.size();
    if (name.size() < shortest || name[0] != '.' ||
        name.compare(name.size() - suffix.size(), std::string::npos, suffix))
        return std::nullopt;
    std::string stem = name.substr(0, name.size() - suffix.size());
    size_t lettersAt = stem.size() - 6;
    if (stem[lettersAt - 1] != '.') return std::nullopt;
    for (size_t i = lettersAt; i < stem.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(stem[i]))) return std::nullopt;
    size_t makerAt = stem.rfind('.', lettersAt - 2) + 1; // 0 when there is no dot
    std::string digits = stem.substr(makerAt, lettersAt - 1 - makerAt);
    if (makerAt < 3 || digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return Temporary{stem.substr(1, makerAt - 2), std::stol(digits), stem.substr(lettersAt)};
}

void files::setCommandTail(const std::string& text) {
    shared().commandTail = text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

void files::removeLeftTemporaries() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(".", error)) {
        std::optional<Temporary> temporary = parseTemporaryName(entry.path().filename());
        std::error_code kindError;
        if (!temporary || !entry.is_regular_file(kindError) || entry.is_symlink(kindError))
            continue;
        pid_t maker = pid_t(temporary->maker);
        // Left by a program that has ended (a crash, a kill, a power loss): never by a running one.
        if (maker == getpid() || (kill(maker, 0) != 0 && errno == ESRCH))
            fs::remove(entry.path(), kindError);
    }
}

void files::holdWrites() {
    std::unique_lock lock(writeLock);
    writeDone.wait(lock, [] { return !writeRunning; });
    writesHeld = true;
}

std::string files::endWrites() {
    core::KeptFile kept;
    {
        std::unique_lock lock(writeLock);
        writeDone.wait(lock, [] { return !writeRunning; });
        writesHeld = true;
        kept = std::exchange(shared().kept, core::KeptFile{});
    }
    std::string line = kept.name.empty() ? "" : writeKeptFile(kept);
    removeLeftTemporaries();
    return line;
}

void files::allowWrites() {
    std::lock_guard lock(writeLock);
    writesHeld = false;
}

bool files::writing() {
    std::lock_guard lock(writeLock);
    return writeRunning;
}

namespace {
// What a lock is taken on: the file itself, or its folder while there is no such file; -1 for
// anything else. Read and write where the file may be written, as an flock over NFS needs; never
// waiting for a FIFO's other end.
int openForLocking(const fs::path& file) {
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(file.c_str(), O_RDWR | flags);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(file.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == ENOENT) {
        fs::path folder = file.parent_path().empty() ? "." : file.parent_path();
        return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the descriptor is still what `file` names: the file itself (a write puts a new one in
// its place), or the folder while the file is still missing.
bool stillNamed(int fd, const fs::path& file) {
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) != 0) return false;
    if (S_ISDIR(held.st_mode)) return lstat(file.c_str(), &named) != 0 && errno == ENOENT;
    return stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
} // namespace

// Mended: the lock was an flock on a lock file beside the table, made and removed by the game; a
// folder, a link, a FIFO or another user's file at that name left the table unlocked, or was
// taken for the lock and removed. The file itself cannot be confused with anything else.
int files::lockFileItself(const std::string& path, bool wait) {
    fs::path file = followLinks(path);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int fd = openForLocking(file);
        if (fd < 0) return -1;
        int locked = 0;
        while ((locked = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
        int error = errno;
        if (locked == 0 && stillNamed(fd, file)) return fd;
        close(fd);
        if (locked != 0) return error == EWOULDBLOCK ? lockBusy : -1;
    }
    return -1;
}

void files::unlockFileItself(int handle) {
    if (handle >= 0) close(handle); // the lock goes with the descriptor
}

FileLock::FileLock(const std::string& name)
    : handle(host::lockFile(hostPath(name), true)), name(name) {}

FileLock::~FileLock() {
    if (handle >= 0) host::unlockFile(hostPath(name), handle);
}

bool tryLockFile(FileLock& lock, const std::string& name) {
    if (lock.handle >= 0) host::unlockFile(hostPath(lock.name), lock.handle);
    lock.name = name;
    lock.handle = host::lockFile(hostPath(name), false);
    return lock.handle != files::lockBusy;
}

void failOnProblem(const FileProblem& problem) {
    if (problem.any()) throw FileFailure{problem.message, problem.reason};
}

std::string commandTail() {
    return shared().commandTail;
}

FileProblem listingProblem(const std::error_code& error) {
    std::error_code ignored;
    return {say(Text::fileCannotList, {fs::current_path(ignored).string(), error.message()}),
            error.message()};
}

// Mended: a folder that could not be listed looked like one without level files, and a level
// whose name cannot be shown was left out without a word; the first now fails with the reason,
// and the second is named by unshownFileNames().
FileProblem tryFindFirstFile(const std::string& mask, std::string& first) {
    shared().foundNames.clear();
    shared().unshownNames.clear();
    shared().nextFound = 0;
    if (FileProblem synced = host::folderListing(); synced.any()) return synced;
    std::error_code error;
    fs::directory_iterator entries(".", error);
    if (error) return listingProblem(error);
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return listingProblem(error);
        std::error_code kindError;
        if (!entries->is_regular_file(kindError)) continue;
        bool exact = false;
        std::string name = cp437::fromUtf8(entries->path().filename().string(), &exact);
        if (!maskMatches(upperCase(mask), upperCase(name))) continue;
        (exact ? shared().foundNames : shared().unshownNames).push_back(name);
    }
    if (error) return listingProblem(error);
    std::sort(shared().foundNames.begin(),
              shared().foundNames.end()); // the same order on every system
    std::sort(shared().unshownNames.begin(), shared().unshownNames.end());
    first = findNextFile();
    return {};
}

std::string findFirstFile(const std::string& mask) {
    std::string first;
    failOnProblem(tryFindFirstFile(mask, first));
    return first;
}

const std::vector<std::string>& unshownFileNames() {
    return shared().unshownNames;
}

std::string findNextFile() {
    return shared().nextFound < shared().foundNames.size()
               ? shared().foundNames[shared().nextFound++]
               : "";
}

void printFileList(const std::string& mask) {
    int onRow = 0;
    std::string name;
    if (tryFindFirstFile(mask, name).any()) return; // nothing to list; opening a name will say why
    for (; !name.empty(); name = findNextFile()) {
        printText(name + std::string(name.size() < 16 ? 16 - name.size() : 1, ' '));
        if (++onRow == 5) newLine(), onRow = 0;
    }
    if (onRow > 0) newLine();
}

// Mended: a FIFO or device in place of a file blocked the program in open; only regular files
// are read, and a huge one is refused unread.
FileProblem tryOpenForReading(const std::string& name) {
    channel() = Channel{};
    if (FileProblem loaded = host::fileOpening(hostPath(name)); loaded.any()) return loaded;
    int fd = open(hostPath(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return problem("open", name, std::strerror(errno));
    struct stat info {};
    std::string refusal = fstat(fd, &info) != 0        ? std::strerror(errno)
                          : S_ISDIR(info.st_mode)      ? say(Text::fileIsFolder)
                          : !S_ISREG(info.st_mode)     ? say(Text::fileNotRegular)
                          : info.st_size > largestFile ? say(Text::fileTooLarge)
                                                       : "";
    if (!refusal.empty()) {
        close(fd);
        return problem("open", name, refusal);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string bytes;
    char block[65536];
    ssize_t got = 0;
    while (bytes.size() <= size_t(largestFile) &&
           ((got = read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR)))
        if (got > 0) bytes.append(block, size_t(got));
    int error = errno;
    close(fd);
    if (got < 0) return problem("read", name, std::strerror(error));
    if (bytes.size() > size_t(largestFile)) return problem("open", name, say(Text::fileTooLarge));
    channel() = Channel{Mode::Reading, name, std::move(bytes), 0, 0};
    return {};
}

void openForReading(const std::string& name) {
    failOnProblem(tryOpenForReading(name));
}

std::string readFileBytes(const std::string& name) {
    openForReading(name);
    return std::exchange(channel(), Channel{}).data;
}

void openBytesForReading(const std::string& name, const std::string& bytes) {
    channel() = Channel{Mode::Reading, name, bytes, 0, 0};
}

void checkWritable(const std::string& name) {
    WriteTarget target;
    failOnProblem(writeTarget(name, target));
}

void openForWriting(const std::string& name) {
    if (name.empty()) failOnProblem(problem("write", name, say(Text::fileEmptyName)));
    channel() = Channel{Mode::Writing, name, "", 0, 0};
}

std::string readTextItem() {
    std::string item;
    failOnProblem(tryReadTextItem(item));
    return item;
}

FileProblem tryReadTextItem(std::string& item) {
    if (FileProblem unreadable = readable(); unreadable.any()) return unreadable;
    skipWhile(" ");
    std::string value;
    if (peek() == '"') {
        ++channel().position;
        while (!atEnd() && peek() != '"') value += channel().data[channel().position++];
        if (!atEnd()) ++channel().position;
        skipWhile(" \t\n");
    } else {
        for (; !atEnd() && peek() != ',' && peek() != '\r'; ++channel().position)
            if (peek() != '\n' && peek() != '\t') value += peek();
    }
    endItem();
    item = value;
    return {};
}

int readNumber() {
    int value = 0;
    failOnProblem(tryReadNumber(value));
    return value;
}

FileProblem tryReadNumber(int& value) {
    if (FileProblem unreadable = readable(); unreadable.any()) return unreadable;
    skipWhile(" ");
    if (peek() == '\r') {
        endItem();
        value = 0;
        return {};
    }
    std::string token;
    while (!atEnd() && peek() != ' ' && peek() != ',' && peek() != '\r')
        token += channel().data[channel().position++];
    skipWhile(" \t\n");
    endItem();
    value = numberValue(token);
    return {};
}

void writeText(const std::string& text) {
    writing().data += text;
    channel().column += int(text.size());
}

void writeQuoted(const std::string& text) {
    writeText("\"" + text + "\"");
}
void writeNumber(int value) {
    writeText(formatNumber(value));
}
void writeZoneGap() {
    writeText(std::string(14 - writing().column % 14, ' '));
}

void endLine() {
    writing().data += "\r\n";
    channel().column = 0;
}

void keepForAnAbruptEnd(const std::string& what, const std::string& untilWritten) {
    Channel closing = std::exchange(writing(), Channel{});
    std::lock_guard lock(writeLock);
    shared().kept = core::KeptFile{closing.name, closing.data, what, untilWritten};
}

std::string newPendingName(const std::string& file) {
    for (;;) {
        std::string name = sideName(file, getpid(), randomLetters(), files::pendingSuffix);
        struct stat taken {};
        if (lstat(hostPath(name).c_str(), &taken) != 0 && errno == ENOENT) return name;
    }
}

std::vector<std::string> pendingFilesOf(const std::string& file) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(".", error)) {
        std::string name = cp437::fromUtf8(entry.path().filename().string());
        std::optional<files::Temporary> pending =
            files::parseTemporaryName(name, files::pendingSuffix);
        std::error_code kindError;
        if (pending && upperCase(pending->file) == upperCase(file) &&
            entry.is_regular_file(kindError) && !entry.is_symlink(kindError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void removePendingFile(const std::string& name) {
    if (files::parseTemporaryName(name, files::pendingSuffix)) unlink(hostPath(name).c_str());
}

void forgetKeptFile() {
    std::lock_guard lock(writeLock);
    shared().kept = core::KeptFile{};
}

FileProblem tryCloseAllFiles() {
    Channel closing = std::exchange(channel(), Channel{});
    return closing.mode == Mode::Writing ? writeWholeFile(closing.name, closing.data)
                                         : FileProblem{};
}

void closeAllFiles() {
    failOnProblem(tryCloseAllFiles());
}
