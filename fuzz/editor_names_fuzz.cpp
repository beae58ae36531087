// The editor's file names: any text as the name on the command line or in the open dialogue,
// and as the keys typed in the save dialogue.
#include "editor.h"
#include "fuzz_support.h"
#include "headless.h"

#include <algorithm>

namespace {
LevelFile levelOf(char c, const std::string& title) {
    LevelFile level;
    level.levelRows.fill(std::string(fieldSize, c));
    level.levelTitle = title;
    return level;
}

bool sameLevel(const LevelFile& a, const LevelFile& b) {
    return a.levelRows == b.levelRows && a.levelTitle == b.levelTitle;
}

// The file name the editor makes of a typed name, and whether it stays in the current folder
// and can be typed again.
std::string composed(const std::string& typed) {
    return typed.substr(0, 8) + ".vrx";
}
// An existing file is taken in any letter case, under its own name.
std::string onDisk(const std::string& fileName) {
    for (const char* name : {"level.vrx", "bad.vrx"})
        if (upperCase(fileName) == upperCase(name)) return name;
    return fileName;
}
bool allowed(const std::string& fileName) {
    for (unsigned char c : fileName)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// What readKeyboardLine makes of these keys, one key per byte.
std::string typedLine(const std::string& keys) {
    std::string line;
    for (unsigned char c : keys) {
        if (c == '\b' && !line.empty())
            line.pop_back();
        else if (c >= 0x20 && c != 0x7F)
            line += char(c);
    }
    return line;
}

const std::string insideFiles = "bad.vrx\nlevel.vrx\n";
const std::string outsideFiles = "work\nx.vrx\n";

void prepareFolder() {
    fuzz::freshFolder("x.vrx");
    fuzz::writeFile("level.vrx", fuzz::levelBytes('#', "inside"));
    fuzz::writeFile("bad.vrx", fuzz::levelBytes('.', "bad", 23));
    fuzz::writeFile("../x.vrx", fuzz::levelBytes('%', "outside")); // "../x" must not reach it
}

void openByName(const std::string& name) {
    using fuzz::require;
    prepareFolder();
    EditorState state;
    const LevelFile before = levelOf('!', "editing");
    state.level = before;
    loadLevelFile(state, name);
    const std::string fileName = onDisk(composed(name));
    const bool message = state.screen == EditorScreen::Message;
    if (allowed(fileName) && fileName == "level.vrx") {
        require(sameLevel(state.level, levelOf('#', "inside")), "level.vrx is opened");
        require(!message, "no message after a good level");
    } else if (allowed(fileName) && fileName == "bad.vrx") {
        require(sameLevel(state.level, levelOf('.', "")), "a refused level gives an empty one");
        require(message, "the refusal is a message");
    } else {
        require(sameLevel(state.level, before), "the level being edited stays: " + fileName);
        require(message, "the trouble is a message");
    }
    require(fuzz::listing(".") == insideFiles, "opening writes nothing");
    require(fuzz::listing("..") == outsideFiles, "opening writes nothing outside");
}

// The keys of the save dialogue's first line. At most 30 of them, so that the typed line always
// fits on the row after its prompt and no key is passed over for the row's end.
void saveWithKeys(const std::string& keys) {
    using fuzz::require;
    prepareFolder();
    EditorState state;
    state.level = levelOf('&', "editing");
    applyMenuKey(state, "1");
    for (char c : keys + "\rUusi\r") applyEditorKey(state, std::string(1, c));
    require(fuzz::listing("..") == outsideFiles, "nothing is written outside the folder");
    require(state.screen == EditorScreen::Message, "the save ends in a message");
    const std::string fileName = onDisk(composed(typedLine(keys)));
    if (!allowed(fileName)) {
        require(fuzz::listing(".") == insideFiles, "a refused name writes nothing");
        require(state.level.levelTitle == "editing", "a refused name keeps the level's name");
        return;
    }
    require(state.level.levelTitle == "Uusi", "the saved level takes its name");
    LevelFile saved = readLevelFile(fileName);
    require(sameLevel(saved, state.level), "the file holds the level: " + fileName);
    auto files = std::distance(std::filesystem::directory_iterator("."), {});
    bool replaced = fileName == "level.vrx" || fileName == "bad.vrx";
    require(files == (replaced ? 2 : 3), "one file is written, no temporary left behind");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::text(data, size);
    fuzz::InWorkFolder here;
    headlessReset();
    setGraphicsMode();
    openByName(input);
    saveWithKeys(input.substr(0, std::min<size_t>(input.find('\r'), 30)));
    return 0;
}
