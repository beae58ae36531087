// The current random item: placement, kinds, blinking, rotting and the closing hole.
#include "game_support.h"

#include <random>

namespace {
// Each test gets a fresh fixture and so its own game. The tests call start first, which also
// places the first item if a cell is free.
class Items : public PlatformTest {
  protected:
    Game game;
    void start(const std::array<std::string, fieldSize>& rows = levelRows()) {
        startRound(game, rows);
    }
    // Counts codes in the playfield, not pictures on the screen.
    int count(std::int16_t code) const {
        return int(std::count(game.playfield.cells.begin(), game.playfield.cells.end(), code));
    }
    bool shows(Tile tile) const {
        return cellShows(game, game.item.currentItemX, game.item.currentItemY, tile);
    }
};

TEST_F(Items, TheFirstFifteenItemsAreFoodAndTheHoleComesLater) {
    int holesEarly = 0, holesLate = 0;
    for (int round = 0; round < 40; ++round) {
        game = Game{};
        seedRandom(round * 7.5);
        start();
        // start has already placed item 1, so pass i looks at item i and then places the next one.
        for (int i = 1; i <= 40; ++i) {
            std::int16_t code =
                cellAt(game.playfield, game.item.currentItemX, game.item.currentItemY);
            ASSERT_NE(itemKindOf(code), nullptr) << code;
            (i <= 15 ? holesEarly : holesLate) += code == Hole;
            ASSERT_EQ(game.item.itemTimer, code == Hole ? 500 : 1000);
            // Emptying the cell first keeps old items from filling the playfield over the 40
            // placings.
            setCell(game.playfield, game.item.currentItemX, game.item.currentItemY, Empty);
            placeItem(game);
        }
    }
    EXPECT_EQ(holesEarly, 0);
    // 40 rounds with 25 late items each give 1000 items; a fifth would be 200 holes, and half of
    // that, 100, leaves room for chance.
    EXPECT_GT(holesLate, 40 * 25 / 5 / 2); // about 1/5 of items 16-25 and 1/3 of 26-40
}

TEST_F(Items, ItemsLandOnlyOnEmptyCellsAndFinishWhenFewAreLeft) {
    auto rows = levelRows();
    for (auto& row : rows) row = std::string(fieldSize, '#');
    // Rows are indexed by y first, so these are the cells (5, 10) and (21, 17).
    rows[10][5] = '.', rows[17][21] = '.';
    start(rows);
    for (int i = 0; i < 200; ++i) {
        int x = game.item.currentItemX, y = game.item.currentItemY;
        ASSERT_TRUE((x == 5 && y == 10) || (x == 21 && y == 17)) << x << "," << y;
        // Frees the cell again, so both cells are open to every placing.
        setCell(game.playfield, x, y, Empty);
        placeItem(game);
    }
}

// With one free cell, the kind of the item placed there shows how many random numbers the
// placing took: x and y for each of at most 2000 tries, then one to pick among the free cells.
TEST_F(Items, TheDrawsStopAfter2000TriesThenPickAmongTheFreeCells) {
    auto rows = levelRows();
    for (auto& row : rows) row = std::string(fieldSize, '#');
    rows[10][5] = '.';
    start(rows);
    int picked = 0;
    // All 2000 tries miss with a chance of (575/576)^2000, about 3 in 100, so 3000 seeds are ample
    // for finding five.
    for (int seed = 0; seed < 3000 && picked < 5; ++seed) {
        seedRandom(seed);
        int tries = 1;
        // Without a hit the loop leaves tries at 2001, which is what the test after it looks for.
        for (; tries <= 2000; ++tries) {
            // x must be drawn before y, as in the placing; swapping them would predict another
            // cell from the same numbers.
            int x = int(24 * randomFraction()), y = int(24 * randomFraction());
            if (x == 5 && y == 10) break;
        }
        if (tries > 2000) {
            ++picked;
            // The draw that picks among the free cells. Its value does not matter with one free
            // cell, but skipping it would shift the draw for the kind.
            randomFraction();
        }
        // A fraction of 0.6 gives 1 + int(2.4) = 3, so Food3 is expected.
        int kind = 1 + int(4 * randomFraction());
        setCell(game.playfield, 5, 10, Empty);
        game.item.itemsPlaced = 0; // food only
        // Seeding again makes placeItem draw the same numbers that were just used for the
        // prediction.
        seedRandom(seed);
        placeItem(game);
        ASSERT_EQ(cellAt(game.playfield, 5, 10), Food1 + kind - 1) << "seed " << seed;
        ASSERT_TRUE(shows(Tile(tileFood1 + kind - 1))) << "seed " << seed;
    }
    EXPECT_EQ(picked, 5) << "seeds whose 2000 tries all miss";
}

TEST_F(Items, AFullPlayfieldPlacesNothingAndTheRoundGoesOn) {
    auto rows = levelRows();
    for (auto& row : rows) row = std::string(fieldSize, ':');
    start(rows);
    EXPECT_FALSE(game.item.present);
    EXPECT_EQ(game.item.itemsPlaced, 0);
    // Walls surround both worms, so each dies in its first step.
    headlessKey("d", 0);
    headlessKey(keyUp, 0);
    playTick(game);
    EXPECT_TRUE(game.magenta.dead);
    EXPECT_TRUE(game.cyan.dead);
    EXPECT_TRUE(roundOver(game));
    // A cell that becomes free gets the next item.
    setCell(game.playfield, 12, 12, Empty);
    // With no item present, a tick tries to place one, and (12, 12) is the only cell that can take
    // it.
    tickItem(game);
    EXPECT_TRUE(game.item.present);
    EXPECT_EQ(game.item.currentItemX, 12);
}

TEST_F(Items, AnItemBlinksInItsLastHundredTicksThenRotsIntoPoop) {
    start();
    // Kept because currentItemX and currentItemY move on to the next item once this one rots.
    int x = game.item.currentItemX, y = game.item.currentItemY;
    Tile tile = itemKindOf(cellAt(game.playfield, x, y))->tile;
    // The first item is food with a timer of 1000, so the first tick brings it to 999. The loop
    // ends at 101, the last value before blinking.
    for (int timer = 999; timer >= 101; --timer) {
        tickItem(game);
        ASSERT_TRUE(shows(tile)) << timer;
    }
    // One entry for every ten ticks: off for timers 100 to 91, on for 90 to 81, and so on until on
    // for 10 to 1.
    const bool on[] = {false, true, false, true, false, true, false, true, false, true};
    for (int phase = 0; phase < 10; ++phase)
        for (int tick = 0; tick < 10; ++tick) {
            tickItem(game);
            ASSERT_EQ(cellShows(game, x, y, tile), on[phase]) << game.item.itemTimer;
            ASSERT_EQ(cellShows(game, x, y, tileEmpty), !on[phase]) << game.item.itemTimer;
            if (phase == 0 && tick == 0) { EXPECT_EQ(game.pendingSound, soundItemBlinks); }
            ASSERT_NE(cellAt(game.playfield, x, y), Empty) << "only the screen blinks";
        }
    tickItem(game); // timer 0
    EXPECT_EQ(cellAt(game.playfield, x, y), Poop);
    EXPECT_TRUE(cellShows(game, x, y, tilePoop));
    // This is already the next item; the old one is now plain Poop in its cell.
    EXPECT_TRUE(game.item.present);
    EXPECT_EQ(game.item.itemsPlaced, 2) << "the next item comes in the same tick";
}

TEST_F(Items, AClosingHoleScattersFivePoopsUnlessAWormIsInIt) {
    start();
    // Turns the placed food into a hole and gives it the timer a hole starts with.
    setCell(game.playfield, game.item.currentItemX, game.item.currentItemY, Hole);
    game.item.itemTimer = 500;
    int poopSounds = 0;
    // 499 ticks bring the timer from 500 to 1, just short of the hole's own end.
    for (int tick = 0; tick < 499; ++tick) {
        // Cleared before every tick, so that a sound left from an earlier one is not counted
        // twice.
        game.pendingSound = noSound;
        tickItem(game);
        if (game.item.itemTimer == 100) { EXPECT_EQ(game.pendingSound, soundHoleBlinks); }
        poopSounds += game.pendingSound == soundHoleDropsPoop;
    }
    EXPECT_EQ(count(Poop), 5);
    EXPECT_EQ(poopSounds, 5);
    // The timer reaches 0 and the hole's own cell becomes the sixth Poop.
    tickItem(game);
    EXPECT_EQ(count(Poop), 6) << "and rots itself";
}

TEST_F(Items, ABlinkedOffItemIsStillEatenAndItsIconShowsThePicture) {
    start();
    // The item two cells right of the magenta head, blinked off.
    setCell(game.playfield, game.item.currentItemX, game.item.currentItemY, Empty);
    // The first item must go from the screen as well as from the playfield, or its picture would
    // stay behind when the item is moved.
    drawCell(game, game.item.currentItemX, game.item.currentItemY, tileEmpty);
    game.item.currentItemX = 4, game.item.currentItemY = 3;
    setCell(game.playfield, 4, 3, Food4);
    drawCell(game, 4, 3, tileFood4);
    // One tick takes this to 100, the first value at which the picture is off.
    game.item.itemTimer = 101;
    tickItem(game);
    ASSERT_TRUE(cellShows(game, 4, 3, tileEmpty));
    headlessKey("d", 0);
    playTick(game);
    // A worm begins the round with 10 points, so 11 shows that the hidden item was eaten.
    EXPECT_EQ(game.magenta.points, 11);
    // The icon is in the screen's top left corner. Only 19 of the tile's 20 rows and columns are
    // compared.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x)
            ASSERT_EQ(pixelAt(x, y), game.bank[tileFood4].pixels[y * 20 + x]);
    EXPECT_FALSE(game.item.currentItemX == 4 && game.item.currentItemY == 3);
}

TEST_F(Items, WhenTheItemPlacedAfterEatingIsTheHoleItsSoundWins) {
    start();
    int heard7 = 0;
    for (int attempt = 0; attempt < 200 && !heard7; ++attempt) {
        game = Game{};
        seedRandom(attempt);
        start();
        // The first fifteen items are food only; a count of 40 lets the next one be a hole.
        game.item.itemsPlaced = 40;
        game.item.currentItemX = 4, game.item.currentItemY = 3;
        setCell(game.playfield, 4, 3, Food1);
        game.magenta.dx = 1;
        game.pendingSound = noSound;
        // Stepping the worm directly, without a whole tick, leaves in pendingSound what this step
        // alone put there.
        stepWorm(game, game.magenta);
        bool hole = cellAt(game.playfield, game.item.currentItemX, game.item.currentItemY) == Hole;
        // Attempts before the first hole check the other case, in which the food's sound stays.
        EXPECT_EQ(game.pendingSound, hole ? soundHoleAppears : soundFood1);
        heard7 += hole;
    }
    // The loop stops at the first hole, so 0 here would mean that 200 seeds gave none.
    EXPECT_EQ(heard7, 1);
}

// Long random rounds: after every tick the screen shows every cell's code, and nothing breaks.
TEST(RandomRounds, TheScreenAlwaysShowsThePlayfield) {
    TemporaryFolder folder;
    // The fixed seed, with plain remainders instead of library distributions, gives the same
    // rounds on every run.
    std::mt19937 chance(20261222);
    const std::string keys[] = {"w", "a", "d", "z", keyUp, keyDown, keyLeft, keyRight, "x", ""};
    const char cells[] = "..........................................................#%!:1234&";
    long ticks = 0;
    for (int round = 0; round < 30; ++round) {
        headlessReset();
        seedRandom(round);
        auto rows = levelRows();
        for (auto& row : rows)
            for (char& c : row) c = cells[chance() % (sizeof cells - 1)];
        Game game;
        startRound(game, rows);
        for (int tick = 0; tick < 4000 && !roundOver(game); ++tick, ++ticks) {
            // Up to two keys a tick, each with a chance of 1 in 40, set for the current poll count
            // so that the coming tick can read them.
            for (int k = 0; k < 2; ++k)
                if (chance() % 40 == 0) headlessKey(keys[chance() % 10], headlessPollCount());
            playTick(game);
            ASSERT_TRUE(screenMatchesPlayfield(game)) << "round " << round;
            for (const Worm* w : {&game.magenta, &game.cyan}) {
                ASSERT_GE(w->points, 10);
                // writeIndex counts from 1, so trailLength itself is a valid value.
                ASSERT_TRUE(w->writeIndex >= 1 && w->writeIndex <= trailLength);
            }
        }
    }
    // Guards against rounds that end so early that the checks above hardly run.
    EXPECT_GT(ticks, 5000);
}
} // namespace
