// Golden replays: a whole run of vorpelix on the headless backend as a function of a random seed,
// a level and a key script, and what a player would have seen, heard and found in the files.
#pragma once

#include "game.h"
#include "highScores.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The keys of one start of the game, from start-up to the round end's answer.
struct ReplayRound {
    std::vector<std::string> before;                 // for the title picture
    std::map<long, std::vector<std::string>> atTick; // arriving as that tick begins (from 0)
    std::vector<std::string> after;                  // for the round end: names, ENTER or ESC
};

struct ReplayCase {
    double seed = 1000;                 // the clock at the start, which seeds the random numbers
    std::vector<std::string> arguments; // the command line
    LevelFile level;                    // the folder's only level, "golden.vrx"
    int magentaScore = 0, cyanScore = 0;
    HighScoreTable table;
    std::set<long> screenTicks; // ticks after which the screen's hash is written down
    std::vector<ReplayRound> rounds;
};

// The case as text:
//   seed N | arguments A... | scores M C | entry KIND SCORE NAME (five times) | title NAME
//   row R (24 times) | screens T... | round | before K... | tick T K... | after K...
// A key K is a single character, one of up down left right esc enter space backspace, or a
// quoted text typed one character at a time. Lines beginning with # are comments.
ReplayCase parseReplayCase(const std::string& text); // throws std::invalid_argument
// The key K of one word that is not a quoted text (the end-to-end tests' twin reads keys so too).
std::string scriptedKey(const std::string& word); // throws std::invalid_argument
// Writes the case's files into the current folder, plays it on a fresh headless platform and
// returns the outcome: per round the music with its ticks, the screen hashes at the chosen
// ticks and at every wait for a key, and at the end every file of the folder, byte for byte.
// With `keepFrames`, headlessWaitFrames() then holds the picture at every wait for a key.
std::string runReplay(const ReplayCase& replay, bool keepFrames = false);

// For writing new cases: plays the case's first round with a player who steers the magenta worm
// to each new food, and into the hole or around it, and adds the keys pressed to the round.
enum class HoleChoice { Enter, Avoid };
ReplayCase recordMagentaPilot(ReplayCase replay, HoleChoice hole);
// The case as parseReplayCase reads it.
std::string replayCaseText(const ReplayCase& replay, const std::string& comment);
