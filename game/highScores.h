// The table of the five best final scores, kept in vorpelix.top.
#pragma once

#include "game.h"

#include <array>
#include <cstdint>
#include <string>

struct HighScoreEntry {
    std::int16_t kind = 0; // 1 magenta, 2 cyan, 3 grey
    std::int16_t score = 0;
    std::string name;
};

struct HighScoreTable {
    std::array<HighScoreEntry, 5> entries;
};

HighScoreTable loadHighScores();
void saveHighScores(const HighScoreTable& table);
void showHighScores(const Game& game, const HighScoreTable& table);
void offerHighScore(const Game& game, HighScoreTable& table, const Worm& worm, int total);
// A typed name as the line format can carry it back as one name.
std::string storableName(const std::string& typed);
