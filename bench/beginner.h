// A model of a beginner at the keyboard, an opponent for the tournament that is not the computer
// player: it sees the screen 250-400 ms late, turns one step late 1 time in 8, presses a wrong
// key 1 time in 40, and goes for the nearest food by the shortest way it sees.
#pragma once

#include "game.h"
#include "previous_computer.h"

#include <vector>

// What it saw in a tick: the playfield, and where the other worm's head was going.
struct BeginnerSight {
    Playfield playfield;
    std::int16_t otherX = 0, otherY = 0, otherDx = 0, otherDy = 0, otherPace = 16;
};

struct BeginnerMind {
    std::vector<BeginnerSight> seen; // what it saw in each of the last ticks, in a ring
    long watched = 0;                // ticks watched
    std::uint32_t chance = 1;
};

BeginnerMind beginnerMind(std::uint32_t seed);
// Looks at the screen once in a tick, before the keys of the tick.
void beginnerWatch(const Game& game, const Worm& own, BeginnerMind& mind);
// The key it presses for its next step, from what it saw late; both 0 for none.
PreviousDirection beginnerDirection(const Game& game, const Worm& own, BeginnerMind& mind);
