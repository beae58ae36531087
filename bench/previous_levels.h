// The computer player as it was at its five levels of play, frozen as an opponent for the
// tournament at its full strength (previous_levels.cpp).
#pragma once

#include "game.h"
#include "previous_computer.h"

// What it remembers of the round for the worm it steers; fresh for every round.
struct PreviousLevelsMind {
    std::int16_t level = 0; // 0 until it first looks, then full strength
    long watchedTick = -1;
    std::int16_t itemCell = -1, itemCode = 0;
    std::int16_t itemLife = 1000;
    long itemSeenAt = 0;
    long noticedFrom = 0;
    long blinkSeenAt = -1;
    std::int16_t ownPoints = 0;
    long lastMealAt = 0;
    std::uint32_t chance = 0;
};

// Looks at the round once in a tick.
void previousLevelsWatch(const Game& game, const Worm& own, PreviousLevelsMind& mind);
// The direction it steers `own` in before its next step.
PreviousDirection previousLevelsDirection(const Game& game, const Worm& own,
                                          PreviousLevelsMind& mind);
