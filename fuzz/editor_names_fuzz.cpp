// The editor's file names: any text as the name on the command line or in the open dialogue,
// and as the keys typed in the save dialogue.
#include "editor.h"
#include "fuzz_support.h"
#include "headless.h"

namespace {
LevelFile levelOf(char c, const std::string& title) {
    LevelFile level;
    level.levelRows.fill(std::string(levelSize, c));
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
    headlessKey("x"); // the answer to a message
    EditorState state;
    const LevelFile before = levelOf('!', "editing");
    state.level = before;
    loadLevelFile(state, name);
    const std::string fileName = composed(name);
    if (allowed(fileName) && fileName == "level.vrx") {
        require(sameLevel(state.level, levelOf('#', "inside")), "level.vrx is opened");
        require(headlessScriptedKeysLeft() == 1, "no message after a good level");
        pollKey();
    } else if (allowed(fileName) && fileName == "bad.vrx") {
        require(sameLevel(state.level, levelOf('.', "")), "a refused level gives an empty one");
        require(headlessScriptedKeysLeft() == 0, "the refusal waits for a key");
    } else {
        require(sameLevel(state.level, before), "the level being edited stays: " + fileName);
        require(headlessScriptedKeysLeft() == 0, "the trouble message waits for a key");
    }
    require(fuzz::listing(".") == insideFiles, "opening writes nothing");
    require(fuzz::listing("..") == outsideFiles, "opening writes nothing outside");
}

void saveWithKeys(const std::string& keys) {
    using fuzz::require;
    prepareFolder();
    // One key per poll, so that no key finds the key buffer full.
    long poll = headlessPollCount();
    for (char c : keys + "\rUusi\rx") headlessKey(std::string(1, c), poll++); // x: any key
    EditorState state;
    state.level = levelOf('&', "editing");
    saveLevel(state);
    require(headlessScriptedKeysLeft() == 0 && headlessBufferedKeys() == 0, "every key is read");
    require(fuzz::listing("..") == outsideFiles, "nothing is written outside the folder");
    const std::string fileName = composed(typedLine(keys));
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
    saveWithKeys(input.substr(0, input.find('\r')));
    return 0;
}
