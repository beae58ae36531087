// The state of the code both backends share, in one record: a reset is one assignment. The
// screen keeps its own (its pixels are read by the SDL host's thread), and so do the devices of
// input.h (behind their lock).
#pragma once

#include "music.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {
enum class FileMode { Closed, Reading, Writing };

// Channel 1: the one file open at a time.
struct FileChannel {
    FileMode mode = FileMode::Closed;
    std::string name; // as the program gave it (code page 437)
    std::string data; // the whole file being read, or the bytes written so far
    size_t position = 0;
    int column = 0; // characters written on the current line
};

// A file written only if the program is cut short (keepForAnAbruptEnd).
struct KeptFile {
    std::string name; // as the program gave it (code page 437); "" when none is kept
    std::string data;
    std::string what;         // what it holds, for the line that says where it went
    std::string untilWritten; // a file whose whole write makes it needless, or ""
};

struct State {
    FileChannel channel;
    KeptFile kept; // read by the thread that ends the program, under the files' write lock
    std::vector<std::string> foundNames;   // of the last findFirstFile, in order
    std::vector<std::string> unshownNames; // matched, but not UTF-8 or not all in code page 437
    size_t nextFound = 0;
    std::string commandTail;
    std::string keyLeftOver; // characters of a key that waitKeys() has not handed out yet
    music::Settings music;   // what earlier playMusic calls set
    std::vector<std::string>* musicLog = nullptr; // where playMusic's texts go, if anywhere
    std::uint64_t randomState = 0x9E3779B97F4A7C15ull;
};

State& state();
// A thread of its own state instead of the program's (the headless twin's machines); nullptr
// goes back to the program's.
void useThreadState(State* own);
// Everything back as at the program's start, but the command tail.
void reset();
} // namespace core
