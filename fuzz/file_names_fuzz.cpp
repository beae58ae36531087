// The names of a game folder's files: any bytes as the name of a level file, which the game plays
// under that very name or skips as one it cannot show, and as the name of a file being written,
// whose temporary name is told apart from every other name.
#include "files.h"
#include "fuzz_support.h"
#include "headless.h"

#include <unistd.h>

namespace {
using fuzz::require;

// The input as one name in a folder: no "/" and no NUL, at most 255 bytes.
std::string asFileName(std::string input) {
    for (char& c : input)
        if (c == '/' || c == '\0') c = '_';
    return input.substr(0, 255 - 4);
}

// The level under the input's name is played, or skipped and named as such: never refused as
// unreadable, and never another file read in its place.
void levelNamed(const std::string& name) {
    fuzz::freshFolder();
    headlessReset();
    fuzz::writeFile("x", fuzz::levelBytes('#', "other")); // what "x\xC0\x80.vrx" was taken for
    fuzz::writeFile(name, fuzz::levelBytes('.', "fuzz"));
    Game game;
    try {
        chooseLevel(game);
    } catch (const ProgramExit&) {
        require(headlessWarnings().size() == 1, "one line for the one level");
        require(headlessWarnings()[0].find("' skipped: its name is not UTF-8") != std::string::npos,
                "a level that is not played is one whose name cannot be shown: " +
                    headlessWarnings()[0]);
        return;
    }
    require(game.levelNames.size() == 1, "the one level is listed once");
    require(game.level.levelTitle == "fuzz", "the level read is the one of that name");
    require(headlessWarnings().empty(), "a played level is not refused");
}

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A temporary name is read back into its parts, and a name read as one is made of its parts.
void temporaryNames(const std::string& name, std::uint32_t number) {
    const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string letters;
    for (std::uint32_t n = number; letters.size() < 6; n = n / 62 + 7) letters += alphabet[n % 62];
    const long maker = 1 + long(number % 4194304);
    if (!name.empty()) {
        std::string made = files::temporaryName(name, maker, letters);
        std::optional<files::Temporary> read = files::parseTemporaryName(made);
        require(read && read->file == name && read->maker == maker && read->letters == letters,
                "a temporary name is read back: " + made);
    }
    std::optional<files::Temporary> read = files::parseTemporaryName(name);
    if (!read) return;
    require(!read->file.empty() && read->maker > 0 && read->letters.size() == 6,
            "every part is there");
    for (char c : read->letters) require(isLetterOrDigit(c), "letters and digits: " + name);
    require(files::temporaryName(read->file, read->maker, read->letters) == name,
            "a name read as a temporary one is made of its parts: " + name);
}

// This process's temporary file goes at the start (its number's earlier owner has ended), and
// a name that is no temporary one stays.
void leftTemporaries(const std::string& name) {
    std::string ours = files::temporaryName(name, getpid(), "abc123");
    if (ours.size() > 255) return;
    fuzz::freshFolder();
    fuzz::writeFile(ours, "cut");
    fuzz::writeFile(name, "keep");
    files::removeLeftTemporaries();
    bool other = files::parseTemporaryName(name).has_value(); // kept or not by its process
    std::string left = fuzz::listing(".");
    require(left == name + "\n" || (other && left.empty()),
            "only temporary files went: " + name + " -> " + left);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InWorkFolder here;
    const std::string name = asFileName(fuzz::text(data, size));
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i) number = number * 256 + data[i];
    temporaryNames(name, number);
    if (name.empty() || name == "." || name == "..") return 0;
    levelNamed(name + ".vrx");
    leftTemporaries(name);
    return 0;
}
