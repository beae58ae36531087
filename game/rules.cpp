/*
 * Works out pace, trail positions, deadly cells and scores from a worm's state, without changing
 * it. Where a rule has two forms, the one taking a worm passes its fields to the one taking plain
 * numbers, or repeats the same formula.
 */
#include "rules.h"

#include "game.h"

#include <algorithm>

int stepTicks(int eatenCount) {
    struct Band {
        int upTo, ticks;
    };
    constexpr Band bands[] = {{0, 16},  {1, 15}, {2, 14}, {3, 13}, {5, 12}, {10, 11},
                              {15, 10}, {25, 9}, {35, 8}, {45, 7}, {55, 6}, {70, 5}};
    // The first band that reaches the count wins: 4 foods pass 3 and stop at 5, giving 12 ticks.
    for (const Band& band : bands)
        if (eatenCount <= band.upTo) return band.ticks;
    return maxPaceTicks;
}

int nextStepTicks(const Worm& w) {
    return nextStepTicks(w.eatenCount, w.maxPace);
}

int nextStepTicks(int eatenCount, bool maxPace) {
    // The flag must win, since eatenCount restarts at 0 on reaching top pace and would give 16
    // ticks again.
    return maxPace ? maxPaceTicks : stepTicks(eatenCount);
}

int trailSpan(const Worm& w) {
    return std::min(w.points / 2, trailLength);
}

int bodyLength(const Worm& w) {
    return trailSpan(w) - 1;
}

int bodyLength(int points) {
    return std::min(points / 2, trailLength) - 1;
}

int bodyPartIndex(const Worm& w, int age) {
    // With writeIndex 3 and 10 points the body length is 4, so part 0 is at -1, which wraps to
    // 499.
    return ringIndex(w.writeIndex - bodyLength(w) + age);
}

int bodyPartFreeFrom(int age) {
    return age + 2;
}

// The countdown drops by one at the start of each step and the tail drops the poop at 1.
int poopPartAge(const Worm& w) {
    return poopPartAge(w.poopCountdown);
}

int poopPartAge(int poopCountdown) {
    // A countdown of 8 reaches 1 in the seventh step, when the tail leaves part 6.
    return poopCountdown >= 2 ? poopCountdown - 2 : -1;
}

bool killsOnEntry(const Playfield& playfield, int x, int y) {
    // The bounds test comes first, so cellAt is asked only about cells in the field.
    return !inField(x, y) || isDeadly(cellAt(playfield, x, y));
}

bool wormOut(const Worm& w) {
    return w.dead || w.holeState == throughHole;
}

int roundPoints(const Worm& w) {
    return w.points - startPoints;
}

int roundScore(const Worm& w) {
    return roundScore(w.points, w.dead);
}

int roundScore(int points, bool dead) {
    int round = points - startPoints;
    return dead ? round / 2 : round; // never negative, so this rounds down
}

int addScores(int running, int round) {
    return std::min(running + round, 32767);
}
