// The game folder's files as the programs write them: one builder each for level files,
// vorpelix.scr and vorpelix.top, for every test.
#pragma once

#include "highScores.h"
#include "levelFile.h"

#include <array>
#include <string>
#include <vector>

// 24 rows of "." with the given cells changed: {x, y, character}.
struct CellMark {
    int x, y;
    char c;
};
std::array<std::string, fieldSize> levelRows(const std::vector<CellMark>& marks = {});
// The bytes of a level file with these rows and name.
std::string levelFileBytes(const std::array<std::string, fieldSize>& rows,
                           const std::string& title);
// vorpelix.scr as the game writes it.
std::string scoreFileBytes(int magenta, int cyan);
// vorpelix.top as the game writes it.
std::string tableFileBytes(const std::array<HighScoreEntry, 5>& entries);
// Scores alone would make entries of null names: tableOfScores() makes them whole.
std::string tableFileBytes(const std::array<int, 5>& scores) = delete;
// Five entries of kind 3 with these scores, named "n1".."n5".
std::array<HighScoreEntry, 5> tableOfScores(const std::array<int, 5>& scores);
