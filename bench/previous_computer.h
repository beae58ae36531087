// The computer player as it was before its levels of play: a frozen opponent for the tournament.
#pragma once

#include "game.h"

struct PreviousDirection {
    std::int16_t dx = 0, dy = 0; // both 0: press nothing, the worm keeps its way
};

// The direction it steers `own` in before its next step, from the playfield, both worms and the
// current item (its timer included, as it always read it).
PreviousDirection previousComputerDirection(const Playfield& playfield, const Worm& own,
                                            const Worm& other, const ItemState& item);
