// The editor's state and operations: one record for the whole run, plain functions on it.
#pragma once

#include "legend.h"
#include "levelFile.h"
#include "platform.h"
#include "tileBank.h"

#include <array>
#include <string>

enum class PaintMode { off, on };

// What the next key answers.
enum class EditorScreen {
    Editing,      // the playfield with the cursor
    Menu,         // the five commands
    SaveFileName, // the save dialogue's first line: the file name
    SaveTitle,    // its second: the level's name
    OpenFileName, // the open dialogue's line
    Message,      // a message that any key answers, then editing goes on
};

// Text rows (from 1) of the editing screen's left panel and of the menu.
constexpr int escLabelRow = 21;
constexpr int spaceLabelRow = 23;
constexpr int paintModeRow = 26;
constexpr int menuTitleRow = 17;
constexpr int menuFirstEntryRow = menuTitleRow + 2;
constexpr int menuEntries = 5;

struct EditorState {
    LevelFile level;      // the level being edited: levelRows and levelTitle
    LevelFile stored;     // the level as its file holds it, or the empty level of a new one
    std::string fileName; // the file it was opened from or last saved to; "" for a new level
    int cursorColumn = 0; // the cell under the cursor, 0-23
    int cursorRow = 0;
    PaintMode paintMode = PaintMode::off; // on: every arrow key paints currentKey's character
    char currentKey = '0';                // the digit key that paint mode lays down
    TileBank bank;
    TileImage cursorImage; // 20 x 20 of attribute 15, only ever drawn by exclusive-or
    EditorScreen screen = EditorScreen::Editing;
    std::string typed;            // the dialogue line typed so far
    std::string typedFileName;    // the save dialogue's first answer
    bool done = false;            // "5" in the menu: the editor ends
    int mouseX = -1, mouseY = -1; // the screen pixel of the mouse's last press or drag
};

// editor.cpp
// The editor's start: the tile bank, the level of the command line (or an empty one) and the
// first screen, which waits for a key.
void startEditor(EditorState& state);
// Applies one key to the editor: what it does depends on the screen it answers.
void applyEditorKey(EditorState& state, const std::string& key);
// A key, or a mouse event, which only the editing screen answers.
void applyEditorInput(EditorState& state, const InputEvent& input);
void newLevel(EditorState& state);
// Keeps the level for an abrupt end of the editor while it holds unsaved changes.
void keepUnsavedLevel(const EditorState& state);
// Says on standard error which levels an earlier run kept that way.
void tellOfKeptLevels();
void resumeEditing(EditorState& state); // the editing screen, built anew, with the cursor
// editKeys.cpp
void applyEditingKey(EditorState& state, std::string key);
void drawCursor(const EditorState& state); // exclusive-or: a second call takes it away
void paintCell(EditorState& state, const LevelCharacter& paint);
bool onProtectedCell(const EditorState& state);
// editMouse.cpp
void applyMouse(EditorState& state, const MouseEvent& mouse);
// The palette entry whose digit's row, or the row below it, holds screen pixel (x, y); or null.
const LevelCharacter* paletteEntryAt(int x, int y);
// editTouch.cpp
// What a tap delivers on the screen the editor shows now.
TouchControls editorTouchControls(const EditorState& state);
// menu.cpp
void showMenu(EditorState& state);
void applyMenuKey(EditorState& state, const std::string& key);
void applyDialogueKey(EditorState& state, const std::string& key);
void shrinkPlayfield();
void loadLevelFile(EditorState& state, const std::string& name);
