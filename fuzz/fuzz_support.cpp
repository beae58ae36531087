/*
 * Gives the fuzz targets a throwaway folder pair, file helpers, and a check that aborts the
 * process when a promise is broken. The first workFolder call makes the outer folder with "work"
 * inside it and registers their removal at exit. An InWorkFolder object makes "work" the current
 * folder for its lifetime, and the file helpers resolve relative names there, so a target creates
 * one before using them.
 */
#include "fuzz_support.h"

#include "headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fuzz {
namespace {
std::filesystem::path outer;

// Steps out first, as the process may still stand inside the folder being deleted.
void removeOuter() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(outer, ignored);
}
} // namespace

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorpelix-fuzz-XXXXXX");
        // mkdtemp overwrites the six X's in place, hence the writable string.
        require(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
        outer = pattern;
        std::filesystem::create_directory(outer / "work");
        // Runs at a normal exit; the abort in require skips it, so a failing run's files stay on
        // disk.
        std::atexit(removeOuter);
        return outer / "work";
    }();
    return folder;
}

InWorkFolder::InWorkFolder() : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(workFolder());
}

// An exception leaving a destructor would end the process, so a failed return is ignored.
InWorkFolder::~InWorkFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
}

void freshFolder(const std::string& keep) {
    // Comes first because outer is empty until workFolder has run.
    const auto& folder = workFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    for (const auto& entry : std::filesystem::directory_iterator(outer))
        if (entry.path() != folder && entry.path().filename() != keep)
            std::filesystem::remove_all(entry.path());
}

std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
    require(bool(out), "cannot write " + name);
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string listing(const std::filesystem::path& folder) {
    // Directory order is unspecified; the set sorts by bytes, so "BETA.VRX" precedes "alpha.vrx".
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    std::string out;
    for (const auto& name : names) out += name + "\n";
    return out;
}

std::vector<std::string> splitAtBlanks(const std::string& text) {
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        // No further blank gives npos, cut down to the text's end. For "a  b" the second blank
        // gives end == at, so no empty word is added.
        size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::string levelBytes(char fill, const std::string& title, int lastRowLength) {
    std::string out;
    for (int row = 0; row < fieldSize; ++row)
        out += std::string(row == fieldSize - 1 ? lastRowLength : fieldSize, fill) + "\r\n";
    return out + "\"" + title + "\"\r\n";
}

// Built once per process, but that first call resets the headless platform, so make it before
// setting up a run's keys or arguments.
const Game& gameWithTiles() {
    static const Game game = [] {
        Game built;
        headlessReset();
        setGraphicsMode();
        buildTileBank(built.bank, gameTiles());
        return built;
    }();
    return game;
}

void require(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", what.c_str());
    std::abort();
}
std::string freshInput(const std::uint8_t* data, std::size_t size, const std::string& name) {
    freshFolder();
    headlessReset();
    std::string bytes = text(data, size);
    writeFile(name, bytes);
    return bytes;
}
} // namespace fuzz
