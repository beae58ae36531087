// Helpers for driving vorpelix on the headless backend.
#pragma once

#include "file_bytes.h"
#include "game.h"
#include "support.h"
#include "vorpelix.h"

#include <array>
#include <string>
#include <vector>

// A game folder with one level (or the given files), running scores and a table.
void prepareGameFolder(const TemporaryFolder& folder, int magentaScore = 0, int cyanScore = 0,
                       const std::string& levelBytes = "");

// Runs the whole game until it ends; returns its exit status.
int runGameToExit();

// How a whole run of the game ended, as main() reports it: a file failure is status 1 with its
// message. `starved`: it went on past the last scripted key (it played where it should have ended).
struct GameEnd {
    int status = 0;
    std::string message;
    bool starved = false;
};
GameEnd runGameToEnd();

// The key that readTickKeys reads in the first pass of tick `tick` of a round (counting polls
// from the start of the round's first tick at poll `base`).
long tickPoll(long tick, long base = 0);

// A round prepared on `rows` as the game prepares it, in the current folder, without the title
// picture.
void startRound(Game& game, const std::array<std::string, fieldSize>& rows = levelRows());

// True when the 20 x 20 pixels of cell (x, y) are those of `tile`.
bool cellShows(const Game& game, int x, int y, Tile tile);
// Every cell's picture matches its code (the item may be blinked off).
::testing::AssertionResult screenMatchesPlayfield(const Game& game);
