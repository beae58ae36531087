// The worms, their steering and the items, played on the headless backend.
#include "game_support.h"

#include <random>

namespace {
class Simulation : public PlatformTest {
  protected:
    Game game;

    void start(const std::vector<CellMark>& marks = {}) {
        startRound(game, levelRows(marks));
        moveItem(23, 0); // out of the way unless a test wants it
    }
    // Puts the current item on (x, y) with this code.
    void moveItem(int x, int y, std::int16_t code = Food1, std::int16_t timer = 1000) {
        ItemState& item = game.item;
        setCell(game.playfield, item.currentItemX, item.currentItemY, Empty);
        drawCell(game, item.currentItemX, item.currentItemY, tileEmpty);
        setCell(game.playfield, x, y, code);
        drawCell(game, x, y, itemKindOf(code)->tile);
        item = {std::int16_t(x), std::int16_t(y), timer, item.itemsPlaced, true};
    }
    void steps(Worm& w, int dx, int dy, int count) {
        w.dx = std::int16_t(dx), w.dy = std::int16_t(dy);
        for (int i = 0; i < count; ++i) stepWorm(game, w);
    }
    std::int16_t at(int x, int y) const { return cellAt(game.playfield, x, y); }
    // Moves a worm that has not stepped yet to another start cell.
    void placeWorm(Worm& w, int x, int y) {
        setCell(game.playfield, w.headX, w.headY, Empty);
        drawCell(game, w.headX, w.headY, tileEmpty);
        w.headX = std::int16_t(x), w.headY = std::int16_t(y);
        w.trailX[1] = w.headX, w.trailY[1] = w.headY;
        setCell(game.playfield, x, y, w.code);
        drawCell(game, x, y, w.code == MagentaWorm ? tileMagentaHeadRight : tileCyanHeadLeft);
    }
};

TEST_F(Simulation, AWormGrowsForThreeStepsThenItsTailFollows) {
    start();
    steps(game.magenta, 1, 0, 3);
    EXPECT_EQ(at(3, 3), MagentaWorm);
    EXPECT_EQ(at(6, 3), MagentaWorm);
    EXPECT_TRUE(cellShows(game, 6, 3, tileMagentaHeadRight));
    EXPECT_TRUE(cellShows(game, 3, 3, tileMagentaBody));
    steps(game.magenta, 1, 0, 1);
    EXPECT_EQ(at(3, 3), Empty);
    EXPECT_TRUE(cellShows(game, 3, 3, tileEmpty));
    EXPECT_EQ(at(4, 3), MagentaWorm);
    EXPECT_TRUE(screenMatchesPlayfield(game));
}

TEST_F(Simulation, EatingMakesTheWormLongerEveryTwoFoods) {
    start({{4, 3, '1'}, {5, 3, '2'}});
    steps(game.magenta, 1, 0, 2);
    EXPECT_EQ(game.magenta.points, 12);
    EXPECT_EQ(game.magenta.eatenCount, 2);
    steps(game.magenta, 1, 0, 4); // at 12 points the worm is 5 cells long
    int length = 0;
    for (int x = 0; x < fieldSize; ++x) length += at(x, 3) == MagentaWorm;
    EXPECT_EQ(length, 5);
}

struct CrashCase {
    const char* what;
    std::vector<CellMark> level;
    int dx, dy, steps;
};

TEST_F(Simulation, CrashesKillTheWormWithItsHeadOnTheLastCell) {
    const CrashCase cases[] = {
        {"block wall", {{5, 3, '#'}}, 1, 0, 2},
        {"brick wall", {{5, 3, '%'}}, 1, 0, 2},
        {"tree", {{5, 3, '!'}}, 1, 0, 2},
        {"rock", {{5, 3, ':'}}, 1, 0, 2},
        {"top edge", {}, 0, -1, 4},
        {"left edge", {}, -1, 0, 4},
        {"right edge", {}, 1, 0, 21},
        {"bottom edge", {}, 0, 1, 21},
    };
    for (const auto& c : cases) {
        game = Game{};
        start(c.level);
        steps(game.magenta, c.dx, c.dy, c.steps);
        EXPECT_TRUE(game.magenta.dead) << c.what;
        EXPECT_EQ(game.pendingSound, soundPoop) << c.what;
        int x = 3 + c.dx * (c.steps - 1), y = 3 + c.dy * (c.steps - 1);
        EXPECT_EQ(game.magenta.headX, x) << c.what;
        EXPECT_TRUE(cellShows(game, x, y, tileDeadHead)) << c.what;
        EXPECT_TRUE(cellShows(game, x - c.dx, y - c.dy, tileDeadBody)) << c.what;
        if (c.steps <= 4) { EXPECT_TRUE(cellShows(game, 3, 3, tileDeadBody)) << c.what; }
        EXPECT_TRUE(screenMatchesPlayfield(game)) << c.what;
    }
}

// The rule of what kills that the computer player and the benchmarks judge by is the one the
// worm dies by: every level character, the other worm, the hole and the playfield's edge.
TEST_F(Simulation, WhatKillsOnEntryIsWhatKillsTheWorm) {
    int deaths = 0, survivals = 0;
    auto stepAndCompare = [&](const std::string& what, int dx, int dy) {
        Worm& w = game.magenta;
        bool predicted = killsOnEntry(game.playfield, w.headX + dx, w.headY + dy);
        steps(w, dx, dy, 1);
        EXPECT_EQ(w.dead, predicted) << what;
        (w.dead ? deaths : survivals) += 1;
    };
    for (const LevelCharacter& entry : legend) {
        game = Game{};
        start({{4, 3, entry.character}});
        stepAndCompare(std::string(1, entry.character), 1, 0);
    }
    game = Game{};
    start();
    placeWorm(game.cyan, 4, 3);
    stepAndCompare("the other worm", 1, 0);
    game = Game{};
    start();
    moveItem(4, 3, Hole, 500);
    stepAndCompare("the hole", 1, 0);
    game = Game{};
    start();
    steps(game.magenta, 0, -1, 3);
    stepAndCompare("the top edge", 0, -1);
    EXPECT_EQ(deaths, 7);    // four walls, poop, the other worm and the edge
    EXPECT_EQ(survivals, 6); // four foods, the empty cell and the hole
}

TEST_F(Simulation, AWormDiesOnItsOwnTailThoughTheTailWouldMoveOn) {
    start();
    steps(game.magenta, 1, 0, 2); // 4 cells long after the next step: (3..6, 3)
    steps(game.magenta, 1, 0, 1);
    steps(game.magenta, 0, 1, 1);
    steps(game.magenta, -1, 0, 1);
    EXPECT_FALSE(game.magenta.dead);
    steps(game.magenta, 0, -1, 1); // into (5, 3), the tail cell
    EXPECT_TRUE(game.magenta.dead);
}

TEST_F(Simulation, PoopIsDeadlyAndKeepsItsCode) {
    start({{5, 3, '&'}});
    steps(game.magenta, 1, 0, 2);
    EXPECT_TRUE(game.magenta.dead);
    EXPECT_EQ(game.magenta.headX, 5);
    EXPECT_EQ(at(5, 3), Poop);
    EXPECT_TRUE(cellShows(game, 5, 3, tileDeadHead));
}

TEST_F(Simulation, ADeadWormOnItsStartCellKeepsItsColours) {
    start({{3, 2, '#'}});
    steps(game.magenta, 0, -1, 1);
    EXPECT_TRUE(game.magenta.dead);
    EXPECT_TRUE(cellShows(game, 3, 3, tileDeadHead));
    steps(game.magenta, 0, -1, 3); // a dead worm's steps return at once
    EXPECT_EQ(game.magenta.headY, 3);

    // Back on the start cell with a body behind: the body keeps its living tiles too.
    game = Game{};
    start({{3, 2, '#'}});
    Worm& w = game.magenta;
    steps(w, 1, 0, 2);  // (4, 3), (5, 3)
    steps(w, 0, 1, 1);  // (5, 4)
    steps(w, -1, 0, 2); // (4, 4), (3, 4); the tail has left (3, 3)
    steps(w, 0, -1, 1); // (3, 3)
    EXPECT_FALSE(w.dead);
    steps(w, 0, -1, 1); // into the wall
    EXPECT_TRUE(w.dead);
    EXPECT_TRUE(cellShows(game, 3, 3, tileDeadHead));
    for (auto [x, y] : {std::pair{3, 4}, {4, 4}, {5, 4}})
        EXPECT_TRUE(cellShows(game, x, y, tileMagentaBody)) << x << ", " << y;
}

TEST_F(Simulation, MagentaMovesFirstSoCyanCrashesIntoTheSharedCell) {
    start();
    placeWorm(game.magenta, 10, 10);
    placeWorm(game.cyan, 12, 10);
    headlessKey("d", tickPoll(0));
    headlessKey(keyLeft, tickPoll(0));
    playTick(game); // both step into (11, 10) in the tick they are first steered
    EXPECT_EQ(at(11, 10), MagentaWorm);
    EXPECT_FALSE(game.magenta.dead);
    EXPECT_TRUE(game.cyan.dead);
    EXPECT_EQ(game.cyan.headX, 12);
    EXPECT_TRUE(cellShows(game, 12, 10, tileDeadHead));
    EXPECT_TRUE(screenMatchesPlayfield(game));
}

TEST_F(Simulation, HeadToHeadTheWormThatStepsIntoTheOtherDies) {
    start();
    placeWorm(game.magenta, 10, 10);
    placeWorm(game.cyan, 11, 10);
    headlessKey(keyLeft, tickPoll(0));
    playTick(game);
    EXPECT_TRUE(game.cyan.dead);
    EXPECT_FALSE(game.magenta.dead);
}

TEST_F(Simulation, FoodThreeOrFourDropsOnePoopSevenStepsLater) {
    start({{4, 3, '3'}});
    steps(game.magenta, 1, 0, 1); // eats food 3 at (4, 3)
    for (int step = 1; step <= 7; ++step) {
        steps(game.magenta, 1, 0, 1);
        int poops = 0;
        for (auto code : game.playfield.cells) poops += code == Poop;
        EXPECT_EQ(poops, step == 7 ? 1 : 0) << "step " << step;
    }
    // The poop lies on the cell the tail left in the seventh step: the worm is 4 cells long
    // with its head on (11, 3).
    EXPECT_EQ(at(7, 3), Poop);
    EXPECT_TRUE(cellShows(game, 7, 3, tilePoop));
    EXPECT_EQ(game.pendingSound, soundPoop);
    steps(game.magenta, 1, 0, 10);
    int poops = 0;
    for (auto code : game.playfield.cells) poops += code == Poop;
    EXPECT_EQ(poops, 1);
}

TEST_F(Simulation, NoPoopFollowsAWormThatDiesOrSinksBeforeItIsDue) {
    // Food 3 at (4, 3) in step 1; the poop is due in step 8.
    for (int dueStep : {8, 7}) { // dies in the very step, or enters the hole the step before
        game = Game{};
        start({{4, 3, '3'}, {3 + dueStep, 3, dueStep == 8 ? '#' : '.'}});
        if (dueStep == 7) moveItem(3 + dueStep, 3, Hole, 500);
        steps(game.magenta, 1, 0, 20);
        EXPECT_TRUE(dueStep == 8 ? game.magenta.dead : game.magenta.holeState == throughHole)
            << dueStep;
        int poops = 0;
        for (auto code : game.playfield.cells) poops += code == Poop;
        EXPECT_EQ(poops, 0) << dueStep;
    }
}

TEST_F(Simulation, AnotherFoodThreeRestartsTheCountAndOnlyOnePoopFollows) {
    start({{4, 3, '3'}, {7, 3, '4'}});
    steps(game.magenta, 1, 0, 4); // food 3 in step 1, food 4 in step 4
    int poopStep = 0;
    for (int step = 1; step <= 12; ++step) {
        steps(game.magenta, 1, 0, 1);
        int poops = 0;
        for (auto code : game.playfield.cells) poops += code == Poop;
        if (poops && !poopStep) poopStep = step;
        EXPECT_LE(poops, 1);
    }
    EXPECT_EQ(poopStep, 7);
}

// Every count of food from 0 to 68, so both sides of every boundary of the pace.
TEST_F(Simulation, ThePaceQuickensWithFoodAndStaysAtFiveAfter69) {
    start();
    Worm& w = game.magenta;
    const struct {
        int upToEaten, ticksPerStep;
    } pace[] = {{0, 16},  {1, 15}, {2, 14}, {3, 13}, {5, 12}, {10, 11},
                {15, 10}, {25, 9}, {35, 8}, {45, 7}, {55, 6}, {68, 5}};
    int eaten = 0;
    for (const auto& band : pace)
        for (; eaten <= band.upToEaten; ++eaten) {
            w.eatenCount = std::int16_t(eaten);
            w.dx = 0, w.dy = 1, w.stepCountdown = 1;
            w.dead = true; // steps return at once; only the pace is looked at
            tickWorm(game, w);
            EXPECT_EQ(w.stepCountdown, band.ticksPerStep) << eaten << " eaten";
        }
}

TEST_F(Simulation, The69thFoodClearsThePanelAndSetsMaximumPace) {
    start();
    Worm& w = game.cyan;
    w.eatenCount = 68;
    moveItem(19, 20, Food2);
    headlessKey(keyLeft, tickPoll(0));
    playTick(game);
    EXPECT_TRUE(w.maxPace);
    EXPECT_EQ(w.eatenCount, 0);
    EXPECT_EQ(w.stepCountdown, 5);
    EXPECT_EQ(pixelAt(600, 100), 0); // the panel is black again
    EXPECT_EQ(pixelAt(620 - 40, 460 - 20 * (68 % 23)), 0) << "the 69th icon is wiped too";
    EXPECT_EQ(pixelAt(639, 10), 3) << "the swatch stays";
}

TEST_F(Simulation, EatenFoodGoesIntoTheWormsPanel) {
    start({{4, 3, '2'}, {19, 20, '1'}});
    steps(game.magenta, 1, 0, 1);
    steps(game.cyan, -1, 0, 1);
    TileImage food2 = game.bank[tileFood2], food1 = game.bank[tileFood1];
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x) {
            ASSERT_EQ(pixelAt(x, y), food2.pixels[y * 20 + x]);
            ASSERT_EQ(pixelAt(620 + x, 460 + y), food1.pixels[y * 20 + x]);
        }
    EXPECT_EQ(pixelAt(19, 5), 0) << "icons stand one pixel apart";
}

TEST_F(Simulation, AWormSinksIntoTheHoleCellByCellAndHandsItBack) {
    start();
    moveItem(7, 3, Hole, 500);
    steps(game.magenta, 1, 0, 4); // enters the hole in its 4th step, 4 cells long
    EXPECT_EQ(game.magenta.holeState, 1);
    EXPECT_EQ(game.pendingSound, soundWormSinks);
    EXPECT_EQ(at(7, 3), MagentaWorm);
    int sinkSteps = 0;
    while (game.magenta.holeState == sinking && sinkSteps < 10) {
        steps(game.magenta, 1, 0, 1);
        ++sinkSteps;
        EXPECT_EQ(game.item.itemTimer, 1000);
        if (game.magenta.holeState == sinking) {
            EXPECT_EQ(at(7, 3), Wall) << "solid while in use";
        }
    }
    EXPECT_EQ(sinkSteps, 4); // INT(10 / 2) - 1
    EXPECT_EQ(game.magenta.holeState, 2);
    EXPECT_EQ(at(7, 3), Hole);
    EXPECT_TRUE(cellShows(game, 7, 3, tileHole));
    for (int x = 3; x < 7; ++x) EXPECT_EQ(at(x, 3), Empty);
    EXPECT_TRUE(screenMatchesPlayfield(game));
}

TEST_F(Simulation, AHoleEnteredInItsLastTicksStillClosesAfterTheWormHasGone) {
    start();
    moveItem(7, 3, Hole, 500);
    steps(game.magenta, 1, 0, 3);
    game.item.itemTimer = 3; // would run out before the first sinking step
    steps(game.magenta, 1, 0, 1);
    ASSERT_EQ(game.magenta.holeState, 1);
    for (int tick = 0; tick < 16; ++tick) tickItem(game); // the ticks up to the next step
    EXPECT_EQ(at(7, 3), MagentaWorm) << "the hole did not rot under the worm";
    EXPECT_TRUE(cellShows(game, 7, 3, tileMagentaHeadRight)) << "nor blink over its head";
    while (game.magenta.holeState == sinking) steps(game.magenta, 1, 0, 1);
    EXPECT_EQ(at(7, 3), Hole);
    for (int tick = 0; tick < 1000; ++tick) tickItem(game);
    EXPECT_EQ(at(7, 3), Poop) << "the hole closes with poop";
    EXPECT_TRUE(cellShows(game, 7, 3, tilePoop));
    EXPECT_TRUE(game.item.present);
    EXPECT_FALSE(game.item.currentItemX == 7 && game.item.currentItemY == 3);
}

// A worm of 70 cells sinks in 70 steps of 16 ticks, longer than the hole's 500 ticks and than
// the 1000 that its entering gives the hole: each step holds the hole open again, so it neither
// rots nor blinks under the worm, and closes 1000 ticks after the last cell has gone in.
TEST_F(Simulation, ALongWormSinksWholeThoughThatOutlastsTheHolesTimer) {
    start();
    Worm& w = game.magenta;
    w.points = 142;     // 70 cells long
    steps(w, 1, 0, 19); // a serpentine of 70 steps, to (19, 9)
    steps(w, 0, 1, 2);
    steps(w, -1, 0, 21);
    steps(w, 0, 1, 2);
    steps(w, 1, 0, 21);
    steps(w, 0, 1, 2);
    steps(w, -1, 0, 3);
    ASSERT_EQ(std::count(game.playfield.cells.begin(), game.playfield.cells.end(), MagentaWorm),
              70);
    moveItem(18, 9, Hole, 500);
    int sinking = 0;
    for (; w.holeState != throughHole && sinking < 3000; ++sinking) {
        playTick(game);
        ASSERT_NE(at(18, 9), Poop) << "rotted at tick " << sinking;
        ASSERT_TRUE(game.item.currentItemX == 18 && game.item.currentItemY == 9) << sinking;
        ASSERT_FALSE(cellShows(game, 18, 9, tileEmpty)) << "blinked at tick " << sinking;
    }
    EXPECT_GT(sinking, 1000);
    EXPECT_EQ(std::count(game.playfield.cells.begin(), game.playfield.cells.end(), MagentaWorm), 0);
    int open = 0;
    for (; at(18, 9) == Hole && open < 3000; ++open) playTick(game);
    EXPECT_EQ(open, 1000);
    EXPECT_TRUE(cellShows(game, 18, 9, tilePoop));
}

// The magenta worm crawls right from its start cell and eats two foods of the level, so its
// second food is a growing step: its tail stays on (4, 3), which it cleared the step before.
class GrowingLeader : public Simulation {
  protected:
    void SetUp() override {
        Simulation::SetUp();
        start({{8, 3, '1'}, {9, 3, '1'}});
        steps(game.magenta, 1, 0, 5); // (5..8, 3), the tail has just left (4, 3)
        ASSERT_EQ(at(4, 3), Empty);
    }
};

TEST_F(GrowingLeader, AWormRightBehindItsTailKeepsItsHeadCell) {
    placeWorm(game.cyan, 3, 3);
    steps(game.cyan, 1, 0, 1); // into (4, 3)
    steps(game.magenta, 1, 0, 1);
    EXPECT_EQ(game.magenta.points, 12);
    EXPECT_EQ(at(4, 3), CyanWorm);
    EXPECT_TRUE(cellShows(game, 4, 3, tileCyanHeadLeft));
    for (int step = 0; step < 6; ++step) { // the chase goes on, one cell behind the tail
        steps(game.magenta, 1, 0, 1);
        steps(game.cyan, 1, 0, 1);
        EXPECT_FALSE(game.cyan.dead) << step;
        EXPECT_EQ(at(game.cyan.headX, 3), CyanWorm) << step;
    }
    EXPECT_TRUE(screenMatchesPlayfield(game));
}

TEST_F(GrowingLeader, AnItemOnItsTailCellStays) {
    moveItem(4, 3, Food2);
    steps(game.magenta, 1, 0, 1);
    EXPECT_EQ(at(4, 3), Food2);
    EXPECT_TRUE(cellShows(game, 4, 3, tileFood2));
    EXPECT_TRUE(screenMatchesPlayfield(game));
}

// A poop falling due in that very step drops on the cell only while the worm still has it.
TEST_F(GrowingLeader, APoopFallingDueOnATakenTailCellIsNotDropped) {
    for (bool item : {false, true}) {
        game = Game{};
        SetUp();
        if (item) {
            moveItem(4, 3, Food2);
        } else {
            placeWorm(game.cyan, 3, 3);
            steps(game.cyan, 1, 0, 1); // into (4, 3)
        }
        game.magenta.poopCountdown = 2; // due in the coming step
        steps(game.magenta, 1, 0, 1);
        EXPECT_EQ(at(4, 3), item ? Food2 : CyanWorm) << item;
        EXPECT_TRUE(cellShows(game, 4, 3, item ? tileFood2 : tileCyanHeadLeft)) << item;
        EXPECT_EQ(std::count(game.playfield.cells.begin(), game.playfield.cells.end(), Poop), 0);
    }
}

TEST_F(Simulation, TheHoleAppearingAndEnteredSoundOnlyAnOctaveApart) {
    auto notesOf = [&](SoundEffect effect) {
        size_t before = headlessNotes().size();
        playMusic(soundEffectText(effect));
        return std::vector<HeadlessNote>(headlessNotes().begin() + long(before),
                                         headlessNotes().end());
    };
    start();
    playMusic(setUpMusic);
    auto appearing = notesOf(soundHoleAppears), entered = notesOf(soundWormSinks);
    ASSERT_EQ(appearing.size(), entered.size());
    ASSERT_FALSE(appearing.empty());
    for (size_t i = 0; i < appearing.size(); ++i) {
        EXPECT_DOUBLE_EQ(appearing[i].seconds, entered[i].seconds) << i;
        EXPECT_NEAR(entered[i].frequency, 2 * appearing[i].frequency, 1e-6) << i;
    }
}

class HoleForTwo : public Simulation {
  protected:
    void SetUp() override {
        Simulation::SetUp();
        start();
        moveItem(7, 5, Hole, 500);
        placeWorm(game.cyan, 7, 8);
        steps(game.magenta, 0, 1, 2);
        steps(game.magenta, 1, 0, 4); // (3, 5) .. (7, 5): into the hole
        ASSERT_EQ(game.magenta.holeState, 1);
    }
};

TEST_F(HoleForTwo, TheOtherWormCrashesIntoTheHoleWhileItIsInUse) {
    steps(game.magenta, 1, 0, 1);
    steps(game.cyan, 0, -1, 3);
    EXPECT_TRUE(game.cyan.dead);
    EXPECT_EQ(game.cyan.headY, 6);
}

TEST_F(HoleForTwo, BothWormsLeaveThroughTheSameHoleOneAfterTheOther) {
    while (game.magenta.holeState == sinking) steps(game.magenta, 1, 0, 1);
    steps(game.cyan, 0, -1, 3);
    EXPECT_FALSE(game.cyan.dead);
    EXPECT_EQ(game.cyan.holeState, 1);
    while (game.cyan.holeState == sinking) steps(game.cyan, 0, -1, 1);
    EXPECT_TRUE(roundOver(game));
    EXPECT_EQ(at(7, 5), Hole);
    EXPECT_TRUE(screenMatchesPlayfield(game));
}

TEST_F(Simulation, SteeringRefusesReversalsAndHoldsBackASecondTurn) {
    start();
    Worm& w = game.magenta;
    headlessKey("d", tickPoll(0));
    playTick(game); // first key always accepted; steps at once
    EXPECT_EQ(w.headX, 4);
    headlessKey("a", tickPoll(1));
    playTick(game);
    EXPECT_EQ(w.dx, 1) << "a reversal is ignored";
    EXPECT_TRUE(w.pendingKey.empty()) << "and not kept";
    headlessKey("w", tickPoll(2));
    headlessKey("a", tickPoll(2) + 1);
    playTick(game);
    EXPECT_EQ(w.dy, -1);
    EXPECT_EQ(w.pendingKey, "a") << "held back until the next step";
    while (w.headY == 3) playTick(game);
    EXPECT_EQ(w.headX, 4);
    playTick(game); // the first pass after the step applies the held-back key
    EXPECT_EQ(w.dx, -1);
    EXPECT_TRUE(w.pendingKey.empty());
}

// A tick runs on the keys gathered for it. From one keyboard both worms see each pass's one key,
// so a held-back cyan key that is applied takes the magenta worm's key of that pass too; keys
// gathered for each worm apart (two machines) steer each worm with its own.
TEST_F(Simulation, TheTickRunsOnTheKeysOfBothWormsGatheredBeforeIt) {
    for (bool oneKeyboard : {true, false}) {
        SCOPED_TRACE(oneKeyboard ? "one keyboard" : "a key for each worm");
        game = Game{};
        start();
        game.cyan.pendingKey = keyUp;
        TickInput input;
        input.oneKeyboard = oneKeyboard;
        (oneKeyboard ? input.cyan : input.magenta)[0] = "d";
        runTick(game, input);
        EXPECT_EQ(game.cyan.dy, -1) << "the held-back key";
        EXPECT_EQ(game.magenta.dx, oneKeyboard ? 0 : 1);
        EXPECT_EQ(game.ticks, 1);
    }
}

TEST_F(Simulation, AHeldBackReversalIsDroppedAndUpperCaseSteersToo) {
    start();
    Worm& w = game.magenta;
    headlessKey("D", tickPoll(0));
    playTick(game);
    EXPECT_EQ(w.dx, 1);
    headlessKey("W", tickPoll(1));
    headlessKey("Z", tickPoll(1));
    headlessKey("A", tickPoll(1)); // the third replaces the second
    playTick(game);
    EXPECT_EQ(w.dy, -1);
    EXPECT_EQ(w.pendingKey, "a");
    // Moving right, up then down: the held-back down is a reversal after the step.
    game = Game{};
    start();
    headlessKey("d", tickPoll(0, headlessPollCount()));
    playTick(game);
    long base = headlessPollCount();
    headlessKey("w", base);
    headlessKey("z", base + 1);
    playTick(game);
    while (game.magenta.headY == 3) playTick(game);
    playTick(game);
    EXPECT_EQ(game.magenta.dy, -1);
    EXPECT_TRUE(game.magenta.pendingKey.empty());
}

TEST_F(Simulation, ADeadWormsKeysAreReadAndDropped) {
    start({{3, 2, '#'}});
    headlessKey("w", tickPoll(0));
    playTick(game);
    ASSERT_TRUE(game.magenta.dead);
    long base = headlessPollCount();
    headlessKey("a", base);
    headlessKey(keyUp, base);
    headlessKey(keyEnter, base);
    headlessKey(" ", base);
    playTick(game);
    EXPECT_EQ(game.magenta.dx, 0);
    EXPECT_EQ(game.cyan.dy, -1);
    EXPECT_EQ(headlessBufferedKeys(), 0);
}

TEST_F(Simulation, MoreThanFourKeysWaitForTheNextTick) {
    start();
    for (int i = 0; i < 6; ++i) headlessKey(keyEnter, 0);
    playTick(game);
    EXPECT_EQ(headlessBufferedKeys(), 2);
}
} // namespace
