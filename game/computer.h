// The computer as a player: it looks at the playfield, both worms and the current item, as they
// show on the screen, and chooses the direction its worm's key will ask for before its next step.
#pragma once

#include "game.h"

struct Direction {
    std::int16_t dx = 0, dy = 0; // both 0: press nothing, the worm keeps its way
};

// The direction the computer steers `own` in before its next step. It keeps nothing between
// calls: every decision is made afresh from what it is given.
Direction computerDirection(const Playfield& playfield, const Worm& own, const Worm& other,
                            const ItemState& item);

// A player decides once for each step: in the tick in which the worm steps, or while it still
// stands; never once it is dead or sinking.
bool decidesThisTick(const Worm& w);
