// The menu over the shrunk playfield, and saving and opening level files.
#include "editor.h"

#include <utility>

namespace {
constexpr int fileNameLimit = 8;

std::string composedFileName(const std::string& typed) {
    return typed.substr(0, fileNameLimit) + ".vrx";
}

// A file name must stay in the current folder: without this test "../x" or "/tmp/x" would read
// or write files anywhere, and a control character would make a file name no one can type.
bool fileNameAllowed(const std::string& fileName) {
    for (unsigned char c : fileName)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// Mended: "METSA.VRX" could not be opened as metsa, and a save made a second file "METSA.vrx"
// beside it. An existing file of the name in any letter case is taken, as the game takes it.
std::string existingFileName(const std::string& fileName) {
    std::string name;
    if (tryFindFirstFile("*.vrx", name).any()) return fileName; // the open or save says why
    for (; !name.empty(); name = findNextFile())
        if (upperCase(name) == upperCase(fileName)) return name;
    return fileName;
}

// The next key answers the message. It is taken whole (an arrow too): a scan code left behind
// would be taken as a key of its own by whatever reads the keyboard next.
void showMessage(EditorState& state) {
    state.screen = EditorScreen::Message;
}

// The file cannot be read or written: the level in memory stays as it is. Mended: the screen's
// message gave no reason; the reason goes to standard error, as the game's do.
void reportFileTrouble(EditorState& state, const std::string& fileName, Text whatFailed,
                       const std::string& reason) {
    printWarning(say(Text::editorFileTrouble, {fileName, reason}));
    printText(say(whatFailed, {fileName}));
    newLine();
    showMessage(state);
}

void printMenu(const EditorState& state) {
    moveTextCursor(menuTitleRow, 1);
    setTextColor(7);
    const std::string& title = state.level.levelTitle;
    printText(title.empty() ? say(Text::menuTitle) : say(Text::menuTitleOfLevel, {title}));
    newLine();
    newLine(); // the entries from menuFirstEntryRow on
    for (Text entry :
         {Text::menuSave, Text::menuOpen, Text::menuNew, Text::menuBack, Text::menuQuit}) {
        printText(say(entry));
        newLine();
    }
    newLine();
}
} // namespace

// The playfield shrinks into a half-size copy at the top left, column pair by column pair.
void shrinkPlayfield() {
    for (int x = 0; x < fieldPixels; x += 2) {
        for (int y = 0; y < fieldPixels; y += 2) setPixel(x / 2, y / 2, pixelAt(fieldLeft + x, y));
        drawBox(fieldLeft + x, 0, fieldLeft + 1 + x, screenHeight - 1, 0);
    }
}

void showMenu(EditorState& state) {
    fillBox(0, 0, fieldLeft - 1, screenHeight - 1, 0);
    shrinkPlayfield();
    printMenu(state);
    state.screen = EditorScreen::Menu;
}

void applyMenuKey(EditorState& state, const std::string& key) {
    state.typed.clear();
    if (key == "1") {
        printText(say(Text::saveFileNamePrompt));
        state.screen = EditorScreen::SaveFileName;
    } else if (key == "2") {
        printFileList("*.vrx");
        printText(say(Text::openFileNamePrompt));
        state.screen = EditorScreen::OpenFileName;
    } else if (key == "3") {
        newLevel(state);
        resumeEditing(state);
    } else if (key == "4" || key == keyEscape) {
        resumeEditing(state);
    } else if (key == "5") {
        state.done = true;
    }
    // Any other key is ignored: ending the editor on a stray key would lose the level.
}

namespace {
void saveLevel(EditorState& state, const std::string& typedTitle) {
    LevelFile saved = state.level;
    saved.levelTitle = typedTitle.substr(0, levelTitleLimit);
    std::string fileName = composedFileName(state.typedFileName);
    if (!fileNameAllowed(fileName))
        return reportFileTrouble(state, fileName, Text::cannotSave,
                                 say(Text::editorCannotWriteName));
    fileName = existingFileName(fileName);
    // The plain write's failure would end the editor and lose the level.
    FileProblem problem = tryWriteLevelFile(fileName, saved);
    if (problem.any()) return reportFileTrouble(state, fileName, Text::cannotSave, problem.reason);
    state.level.levelTitle = saved.levelTitle;
    state.stored = state.level;
    state.fileName = fileName;
    printText(say(Text::savedAs, {fileName}));
    newLine();
    showMessage(state);
}

// The line is typed: what it was typed for.
void finishLine(EditorState& state) {
    std::string line = std::exchange(state.typed, "");
    if (state.screen == EditorScreen::SaveFileName) {
        state.typedFileName = line;
        printText(say(Text::saveTitlePrompt));
        newLine();
        state.screen = EditorScreen::SaveTitle;
    } else if (state.screen == EditorScreen::SaveTitle) {
        saveLevel(state, line);
    } else {
        state.screen = EditorScreen::Editing;
        loadLevelFile(state, line);
        if (state.screen == EditorScreen::Editing) resumeEditing(state);
    }
}
} // namespace

void applyDialogueKey(EditorState& state, const std::string& key) {
    if (typeIntoLine(state.typed, key)) finishLine(state);
}

// A message leaves the editor on the message screen; otherwise the screen stays as it was.
void loadLevelFile(EditorState& state, const std::string& name) {
    std::string fileName = composedFileName(name);
    if (!fileNameAllowed(fileName))
        return reportFileTrouble(state, fileName, Text::cannotOpen,
                                 say(Text::editorCannotOpenName));
    fileName = existingFileName(fileName);
    // Missing, unreadable or shorter than 25 lines: the level being edited stays.
    LevelFile read;
    FileProblem problem = tryReadLevelFile(fileName, read);
    if (problem.any()) return reportFileTrouble(state, fileName, Text::cannotOpen, problem.reason);
    if (!levelRowsValid(read)) {
        printText(say(Text::notALevel, {fileName}));
        newLine();
        newLevel(state);
        return showMessage(state);
    }
    state.level = state.stored = read;
    state.fileName = fileName;
}
