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

// True when a worm's head entering (x, y) dies in that step: off the playfield, into a wall, a
// worm (the tails included, which move only after the head) or poop.
bool killsOnEntry(const Playfield& playfield, int x, int y);
