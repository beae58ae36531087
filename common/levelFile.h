// Level files: 24 rows of 24 level characters and the level's quoted name, CR LF after each line.
#pragma once

#include "geometry.h"
#include "platform.h"

#include <array>
#include <string>

constexpr int levelTitleLimit = 24;

struct LevelFile {
    std::array<std::string, fieldSize> levelRows;
    std::string levelTitle;
    bool operator==(const LevelFile&) const = default;
};

// Reads the 25 items of the file: the problem of a missing file or one of fewer items.
FileProblem tryReadLevelFile(const std::string& fileName, LevelFile& level);
LevelFile readLevelFile(const std::string& fileName); // fails (FileFailure) where that refuses
// The same reading of a level file's bytes that came from elsewhere, `fileName` naming them.
FileProblem tryReadLevelBytes(const std::string& fileName, const std::string& bytes,
                              LevelFile& level);
// True when every row is exactly 24 characters long; nothing else is checked.
bool levelRowsValid(const LevelFile& level);
// What is wrong with the rows ("row 7 has 23 characters"), or "" when they are valid.
std::string levelRowsProblem(const LevelFile& level);
// Writes the rows and the name (cut to 24 characters), replacing the file whole.
FileProblem tryWriteLevelFile(const std::string& fileName, const LevelFile& level);
void writeLevelFile(const std::string& fileName, const LevelFile& level);
// The same file, written only if the program is cut short (keepForAnAbruptEnd); `what` names
// it in the line that says where it went.
void keepLevelFile(const std::string& fileName, const LevelFile& level, const std::string& what);
