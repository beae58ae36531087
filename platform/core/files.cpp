// Channel 1: text files in the current directory, read whole at opening and written whole at
// closing. A written file replaces the old one only once every byte is on disk (a new file beside
// it, then a rename), so a crash or a full disk never leaves a cut file.
#include "files.h"

#include "cp437.h"
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace {
enum class Mode { Closed, Reading, Writing };

struct Channel {
    Mode mode = Mode::Closed;
    std::string name; // as the program gave it (code page 437)
    std::string data; // the whole file being read, or the bytes written so far
    size_t position = 0;
    int column = 0; // characters written on the current line
};

Channel channel;
std::vector<std::string> foundNames;
size_t nextFound = 0;
std::string tail;

std::string hostPath(const std::string& name) {
    return cp437::toUtf8(name, true);
}

[[noreturn]] void fail(const std::string& what, std::string name, const std::string& why) {
    channel = Channel{};
    std::string reason = what == "read" ? why : "cannot " + what + " it: " + why;
    throw FileFailure{"cannot " + what + " '" + cp437::toUtf8(name) + "': " + why, reason};
}

// Why a read ran past the end: the file's lines, counted as CR LF, or LF alone, which this
// reader does not take as a line end.
std::string endOfFileReason(const std::string& data) {
    size_t lines = 0, bareLineFeeds = 0;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] == '\n') ++(i > 0 && data[i - 1] == '\r' ? lines : bareLineFeeds);
    if (bareLineFeeds > 0) return "its lines end without CR";
    return "read past the end of the file, which has " + std::to_string(lines) +
           (lines == 1 ? " line" : " lines");
}

Channel& reading() {
    if (channel.mode != Mode::Reading) throw FileFailure{"no file is open for reading", ""};
    if (channel.position >= channel.data.size())
        fail("read", channel.name, endOfFileReason(channel.data));
    return channel;
}

Channel& writing() {
    if (channel.mode != Mode::Writing) throw FileFailure{"no file is open for writing", ""};
    return channel;
}

bool atEnd() {
    return channel.position >= channel.data.size();
}
char peek() {
    return atEnd() ? '\0' : channel.data[channel.position];
}
void skipWhile(const char* set) {
    while (!atEnd() && std::strchr(set, peek()) && peek() != '\0') ++channel.position;
}
// Consumes the comma or CR LF that ends an item.
void endItem() {
    if (peek() == ',') {
        ++channel.position;
    } else if (peek() == '\r') {
        ++channel.position;
        if (peek() == '\n') ++channel.position;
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

void writeWholeFile(const std::string& name, const std::string& bytes) {
    std::string path = hostPath(name);
    std::string temporary = "." + path + ".new";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) fail("write", name, std::strerror(errno));
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    written = std::fflush(out) == 0 && written;
    written = fsync(fileno(out)) == 0 && written;
    int error = errno;
    written = std::fclose(out) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return;
    error = errno ? errno : error;
    std::remove(temporary.c_str());
    fail("write", name, std::strerror(error));
}
} // namespace

void files::setCommandTail(const std::string& text) {
    tail = text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

void files::reset() {
    channel = Channel{};
    foundNames.clear();
    nextFound = 0;
}

std::string commandTail() {
    return tail;
}

std::string findFirstFile(const std::string& mask) {
    foundNames.clear();
    nextFound = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        std::error_code kindError;
        if (!entry.is_regular_file(kindError)) continue;
        bool exact = false;
        std::string name = cp437::fromUtf8(entry.path().filename().string(), &exact);
        if (exact && maskMatches(upperCase(mask), upperCase(name))) foundNames.push_back(name);
    }
    std::sort(foundNames.begin(), foundNames.end()); // the same order on every system
    return findNextFile();
}

std::string findNextFile() {
    return nextFound < foundNames.size() ? foundNames[nextFound++] : "";
}

void printFileList(const std::string& mask) {
    int onRow = 0;
    for (std::string name = findFirstFile(mask); !name.empty(); name = findNextFile()) {
        printText(name + std::string(name.size() < 16 ? 16 - name.size() : 1, ' '));
        if (++onRow == 5) newLine(), onRow = 0;
    }
    if (onRow > 0) newLine();
}

void openForReading(const std::string& name) {
    channel = Channel{};
    std::error_code error;
    if (std::filesystem::is_directory(hostPath(name), error)) fail("open", name, "it is a folder");
    FILE* in = std::fopen(hostPath(name).c_str(), "rb");
    if (!in) fail("open", name, std::strerror(errno));
    std::string bytes;
    char block[65536];
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) bytes.append(block, got);
    bool bad = std::ferror(in);
    std::fclose(in);
    if (bad) fail("read", name, "read error");
    channel = Channel{Mode::Reading, name, std::move(bytes), 0, 0};
}

void openForWriting(const std::string& name) {
    if (name.empty()) fail("write", name, "empty file name");
    channel = Channel{Mode::Writing, name, "", 0, 0};
}

std::string readTextItem() {
    reading();
    skipWhile(" ");
    std::string value;
    if (peek() == '"') {
        ++channel.position;
        while (!atEnd() && peek() != '"') value += channel.data[channel.position++];
        if (!atEnd()) ++channel.position;
        skipWhile(" \t\n");
    } else {
        for (; !atEnd() && peek() != ',' && peek() != '\r'; ++channel.position)
            if (peek() != '\n' && peek() != '\t') value += peek();
    }
    endItem();
    return value;
}

int readNumber() {
    reading();
    skipWhile(" ");
    if (peek() == '\r') {
        endItem();
        return 0;
    }
    std::string token;
    while (!atEnd() && peek() != ' ' && peek() != ',' && peek() != '\r')
        token += channel.data[channel.position++];
    skipWhile(" \t\n");
    endItem();
    return numberValue(token);
}

void writeText(const std::string& text) {
    writing().data += text;
    channel.column += int(text.size());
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
    channel.column = 0;
}

void closeAllFiles() {
    Channel closing = std::exchange(channel, Channel{});
    if (closing.mode == Mode::Writing) writeWholeFile(closing.name, closing.data);
}
