// A round on the headless backend for the computer player's benchmarks: no sound, no pacing
// wait, no limit on key polls, a fixed random seed.
#pragma once

#include "game.h"

void startHeadlessRound(Game& game, const std::array<std::string, fieldSize>& rows, double seed);
// Every shipped level's rows, read from the source tree's levels folder.
std::vector<LevelFile> shippedLevels(const char* folder);
