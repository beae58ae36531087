// The computer player as it was before it learnt timed reach, look-ahead and levels of play,
// kept unchanged as an opponent for the tournament, on the game's own rules. It goes for the
// nearest food by a shortest path, but only into room enough for its length, counting as room
// only the cells it reaches before the other worm can; it keeps away from the other worm's head
// when it can, and clear of what kills. It takes the hole once its round's result would be no
// worse than the other worm's.
#include "previous_computer.h"

#include <algorithm>
#include <array>

namespace {
constexpr int cellCount = fieldSize * fieldSize;
constexpr std::int16_t never = 32767; // a cell that stays deadly for the whole search

// When each cell can be entered, counted in the worm's own steps from now: 0 free now, n free
// from the n-th step on (a body cell that the tail will have left by then), `never` never.
struct Openings {
    std::array<std::int16_t, cellCount> from{};
};

// A search from one first step: the reachable cells, and the nearest food or hole among them.
struct Reach {
    int room = 0;          // cells reachable before the other worm, the first one included
    int targetSteps = -1;  // steps to the nearest target among them, -1 when there is none
    bool holeInIt = false; // the open hole is among them: a way out, whatever the room
};

using StepCounts = std::array<std::int16_t, cellCount>; // -1 where unreachable

// The own body opens behind the tail as the worm moves; the poop that it still owes stays.
void openOwnBody(Openings& open, const Playfield& playfield, const Worm& own) {
    int poopAge = poopPartAge(own);
    for (int age = 0; age < bodyLength(own); ++age) {
        int i = bodyPartIndex(own, age);
        if (own.trailX[i] < 0 || own.trailY[i] < 0) continue;
        int cell = own.trailY[i] * fieldSize + own.trailX[i];
        if (playfield.cells[cell] != own.code) continue;
        open.from[cell] = age == poopAge ? never : std::int16_t(bodyPartFreeFrom(age));
    }
}

Openings openings(const Playfield& playfield, const Worm& own, bool holeWanted) {
    Openings open;
    for (int i = 0; i < cellCount; ++i) {
        std::int16_t code = playfield.cells[i];
        open.from[i] = code == Empty || isFood(code) || (holeWanted && isHole(code)) ? 0 : never;
    }
    openOwnBody(open, playfield, own);
    return open;
}

// What the search looks for: food, and the hole when it is worth going in. The current item
// counts only if it can be reached before it rots, at the slowest pace.
struct Targets {
    bool hole = true;
    int itemCell = -1;
    int itemTimer = 0;
    StepCounts rivalSteps; // the other worm's steps to each cell, -1 where it cannot go
};

bool isTarget(const Targets& targets, int cell, std::int16_t code, int steps) {
    if (!isFood(code) && !(targets.hole && isHole(code))) return false;
    return cell != targets.itemCell || steps * stepTicks(0) < targets.itemTimer;
}

// A cell the other worm can reach in fewer steps is its, not ours: counting it as room, or
// going for food there, is how a worm gets cut off.
bool rivalFirst(const Targets& targets, int cell, int steps) {
    int rival = targets.rivalSteps[cell];
    return rival >= 0 && rival < steps;
}

// Breadth-first search over the cells as they open, from `first`, entered after `firstSteps`
// steps; `steps` gets the step count of every cell it reaches.
Reach search(const Playfield& playfield, const Openings& open, int first, int firstSteps,
             const Targets* targets, StepCounts& steps) {
    steps.fill(-1);
    std::array<std::int16_t, cellCount> queue;
    int head = 0, tail = 0;
    steps[first] = std::int16_t(firstSteps);
    queue[tail++] = std::int16_t(first);
    Reach reach;
    while (head < tail) {
        int cell = queue[head++];
        std::int16_t code = playfield.cells[cell];
        if (isHole(code)) reach.holeInIt = true;
        if (targets && reach.targetSteps < 0 && isTarget(*targets, cell, code, steps[cell]))
            reach.targetSteps = steps[cell];
        if (isHole(code)) continue; // a worm that enters it goes no further
        int x = cell % fieldSize, y = cell / fieldSize;
        const int next[4][2] = {{x, y - 1}, {x - 1, y}, {x + 1, y}, {x, y + 1}};
        for (const auto& n : next) {
            if (!inField(n[0], n[1])) continue;
            int to = n[1] * fieldSize + n[0];
            int arrival = steps[cell] + 1;
            if (steps[to] >= 0 || open.from[to] > arrival) continue;
            if (targets && rivalFirst(*targets, to, arrival)) continue;
            steps[to] = std::int16_t(steps[cell] + 1);
            queue[tail++] = std::int16_t(to);
        }
    }
    reach.room = tail;
    return reach;
}

bool inPlay(const Worm& w) {
    return !w.dead && w.holeState == crawling && (w.dx != 0 || w.dy != 0);
}

// The hole ends the worm's round with what it has: worth it once that is at least what the
// other worm has now (a dead worm's result halved).
bool holeWorthIt(const Worm& own, const Worm& other) {
    return roundPoints(own) >= roundScore(other);
}

// Where the other worm can be how soon, if it is on its way at all.
void findRivalSteps(Targets& targets, const Playfield& playfield, const Worm& other) {
    if (!inPlay(other)) return targets.rivalSteps.fill(-1);
    search(playfield, openings(playfield, other, true), other.headY * fieldSize + other.headX, 0,
           nullptr, targets.rivalSteps);
}

// Cells the other worm's head may enter in its next step: entering one at the same time, or
// just after it, kills.
bool nearOtherHead(const Worm& other, int x, int y) {
    if (other.dead || other.holeState != crawling) return false;
    if (std::abs(other.headX - x) + std::abs(other.headY - y) != 1) return false;
    return !(other.headX - other.dx == x && other.headY - other.dy == y); // it cannot reverse
}

struct Choice {
    PreviousDirection direction;
    bool safe = false;
    bool leavesTooSoon = false; // into the hole while it is not worth it
    bool roomy = false;
    bool nearHead = false;
    bool straight = false;
    Reach reach;
};

// Better first: alive next step, enough room (or a way out), away from the other head, nearest
// target, straight on, most room.
bool better(const Choice& a, const Choice& b) {
    if (a.safe != b.safe) return a.safe;
    if (a.leavesTooSoon != b.leavesTooSoon) return !a.leavesTooSoon;
    if (a.roomy != b.roomy) return a.roomy;
    if (a.nearHead != b.nearHead) return !a.nearHead;
    auto nearest = [](int steps) { return steps < 0 ? int(never) : steps; };
    if (a.reach.targetSteps != b.reach.targetSteps)
        return nearest(a.reach.targetSteps) < nearest(b.reach.targetSteps);
    if (a.straight != b.straight) return a.straight;
    return a.reach.room > b.reach.room;
}
} // namespace

PreviousDirection previousComputerDirection(const Playfield& playfield, const Worm& own,
                                            const Worm& other, const ItemState& item) {
    Targets targets;
    if (item.present) {
        targets.itemCell = item.currentItemY * fieldSize + item.currentItemX;
        targets.itemTimer = item.itemTimer;
    }
    findRivalSteps(targets, playfield, other);
    targets.hole = holeWorthIt(own, other);
    StepCounts steps;
    const PreviousDirection all[4] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    Openings open = openings(playfield, own, targets.hole);
    Choice choices[4];
    int count = 0, mostRoom = 0;
    for (const PreviousDirection& d : all) {
        if (d.dx == -own.dx && d.dy == -own.dy && (own.dx || own.dy)) continue; // no reversing
        int x = own.headX + d.dx, y = own.headY + d.dy;
        Choice& c = choices[count++];
        c.direction = d;
        c.straight = d.dx == own.dx && d.dy == own.dy;
        c.safe = !killsOnEntry(playfield, x, y);
        if (!c.safe) continue;
        c.nearHead = nearOtherHead(other, x, y);
        c.leavesTooSoon = !targets.hole && isHole(cellAt(playfield, x, y));
        if (c.leavesTooSoon) continue;
        c.reach = search(playfield, open, y * fieldSize + x, 1, &targets, steps);
        mostRoom = std::max(mostRoom, c.reach.holeInIt ? cellCount : c.reach.room);
    }
    int need = std::min(mostRoom, 3 * bodyLength(own) + 8);
    for (int i = 0; i < count; ++i)
        choices[i].roomy = choices[i].reach.holeInIt || choices[i].reach.room >= need;
    const Choice* best = &choices[0];
    for (int i = 1; i < count; ++i)
        if (better(choices[i], *best)) best = &choices[i];
    if (best->straight) return {};
    return best->direction;
}
