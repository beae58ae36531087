// The computer as a player: it looks at the playfield, both worms and the current item as they
// show on the screen, remembers what it has seen, and chooses the direction its worm's key will
// ask for before its next step.
#pragma once

#include "game.h"

struct Direction {
    std::int16_t dx = 0, dy = 0; // both 0: press nothing, the worm keeps its way
};

// Looks at the round once in a tick, as a player watches the screen: a new item, the item's
// blinking, a worm sinking into the hole, its own worm's meals.
void watchRound(const Game& game, const Worm& own, ComputerMind& mind);

// The direction the computer steers `own` in before its next step, at its mind's level of play.
// It watches the round first if it has not yet in this tick.
Direction computerDirection(const Game& game, const Worm& own, ComputerMind& mind);

ComputerMind& mindOf(Game& game, const Worm& worm);

// A player decides once for each step: in the tick in which the worm steps, or while it still
// stands; never once it is dead or sinking.
bool decidesThisTick(const Worm& w);
