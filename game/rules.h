// The rules of play, in one place for the round, the computer player, the round end, the
// benchmarks and the tests: what each kind of cell does to a worm, the items, a worm's trail,
// pace and death, and the scores.
#pragma once

#include "geometry.h"
#include "legend.h"
#include "sounds.h"

#include <array>
#include <cstdint>

struct Playfield;
struct Worm;

// Cell kinds
constexpr bool isWorm(int code) {
    return code == MagentaWorm || code == CyanWorm;
}
// A head never enters it: the worm dies on the cell before. A worm's own tail is solid too,
// since the tail moves only after the head.
constexpr bool isSolid(int code) {
    return isWorm(code) || code == Wall;
}
// Entering it ends the worm: solid, or poop, which kills once the head is in.
constexpr bool isDeadly(int code) {
    return isSolid(code) || code == Poop;
}
constexpr bool isFood(int code) {
    return code == Food1 || code == Food2 || code == Food3 || code == Food4;
}
constexpr bool isHole(int code) {
    return code == Hole;
}

// The random items: the four foods, then the hole. A worm eats a food; it sinks into the hole,
// which ends its round with the points it has.
struct ItemKind {
    CellCode code;
    Tile tile;
    std::int16_t timer;     // ticks until it rots into poop
    SoundEffect appears;    // heard when it is placed
    SoundEffect taken;      // heard when a head enters it
    std::int16_t poopAfter; // a food that makes the tail drop a poop: the steps until it drops
};
inline constexpr std::array<ItemKind, 5> itemKinds = {{
    {Food1, tileFood1, 1000, noSound, soundFood1, 0},
    {Food2, tileFood2, 1000, noSound, soundFood2, 0},
    {Food3, tileFood3, 1000, noSound, soundFood3, 8},
    {Food4, tileFood4, 1000, noSound, soundFood4, 8},
    {Hole, tileHole, 500, soundHoleAppears, soundWormSinks, 0},
}};
constexpr int foodKindCount = 4; // the first kinds are the foods, the hole comes last
// The kind of item a cell holds, nullptr when it holds none.
constexpr const ItemKind* itemKindOf(int code) {
    for (const ItemKind& kind : itemKinds)
        if (kind.code == code) return &kind;
    return nullptr;
}

// Points, pace and the trail
constexpr std::int16_t startPoints = 10; // every worm's points at the start of a round
constexpr int foodsToMaxPace = 69;       // foods eaten until the worm keeps its top pace
constexpr int maxPaceTicks = 5;
// Ticks between two steps of a worm that has eaten `eatenCount` foods (0-69).
int stepTicks(int eatenCount);
int nextStepTicks(const Worm& w);
int nextStepTicks(int eatenCount, bool maxPace);

// The trail is a ring of 500 entries (1-500) of the cells the head has entered; the worm covers
// the last trailSpan(w) of them.
constexpr int trailLength = 500;
constexpr int ringIndex(int index) {
    return index < 1 ? index + trailLength : index;
}
// Half the points, capped so that the tail never reaches past the 500-entry ring: a worm that
// would grow longer than 499 cells stops growing (its points still count).
int trailSpan(const Worm& w);
// The body parts behind the head, which the tail leaves one in each step; part 0 is the tail.
int bodyLength(const Worm& w);
int bodyLength(int points);                // of a worm with `points` that has crawled far enough
int bodyPartIndex(const Worm& w, int age); // its entry in the trail
// The step, counted from now (the next step is 1), from which a head may enter the cell of body
// part `age`: the tail leaves it in step age + 1, after the head has moved.
int bodyPartFreeFrom(int age);
// The body part that the tail turns into poop as it leaves it, -1 for none.
int poopPartAge(const Worm& w);
int poopPartAge(int poopCountdown);

// Death
constexpr bool inField(int x, int y) {
    return x >= 0 && y >= 0 && x < fieldSize && y < fieldSize;
}
// True when a worm's head entering (x, y) dies in that step: off the playfield, into a wall, a
// worm (the tails included, which move only after the head) or poop.
bool killsOnEntry(const Playfield& playfield, int x, int y);
// Dead or through the hole: the worm's round is over.
bool wormOut(const Worm& w);

// Scores
int roundPoints(const Worm& w); // the points won in this round
int roundScore(const Worm& w);  // what the round adds to the running score: halved for a dead worm
int roundScore(int points, bool dead);
int addScores(int running, int round); // a running score stays at 32767 instead of turning negative
