// The computer as a player: the /T option, whose worms it steers, its choices, the demonstration
// and its results at the round end.
#include "command_line_read.h"
#include "computer.h"
#include "game_support.h"
#include "highScores.h"

#include <algorithm>
#include <random>

namespace {
struct ComputerOptionCase {
    std::vector<std::string> arguments;
    bool help;
    bool magenta, cyan;
    int speed;
    bool sound;
    int level = fullStrength;
};

TEST(CommandLine, TheComputerOption) {
    const ComputerOptionCase cases[] = {
        {{"/T:2"}, false, false, true, 100, true},
        {{"/t:1"}, false, true, false, 100, true},
        {{"/T:12"}, false, true, true, 100, true},
        {{"/a/t:2"}, false, false, true, 100, false},
        {{"/T:2/A"}, false, false, true, 100, false},
        {{"/T:12", "/N:150"}, false, true, true, 150, true},
        {{"/K:metsa", "/T:1"}, false, true, false, 100, true},
        {{"/A"}, false, false, false, 100, false},
        {{"/T:2", "/N:5"}, true, false, false, 0, false}, // a /N: without a usable value outweighs
                                                          // it
        {{"/T"}, true, false, false, 0, false},
        {{"/T:"}, true, false, false, 0, false},
        {{"/T:3"}, true, false, false, 0, false},
        {{"/T:21"}, true, false, false, 0, false},
        {{"/T:122"}, true, false, false, 0, false},
        {{"/T:x"}, true, false, false, 0, false},
        {{"/T2"}, true, false, false, 0, false},
        {{"/T:1", "/T:2"}, true, false, false, 0, false},
        {{"/T:2", "/T:2"}, true, false, false, 0, false},
        {{"/A", "/T"}, true, false, false, 0, false},
        // The level of play beside /T
        {{"/T:2", "/V:3"}, false, false, true, 100, true, 3},
        {{"/t:1/v:1"}, false, true, false, 100, true, 1},
        {{"/V:5", "/T:12", "/A"}, false, true, true, 100, false, 5},
        {{"/T:2", "/V:2", "/N:150"}, false, false, true, 150, true, 2},
        {{"/V:3"}, true, false, false, 0, false},       // without /T
        {{"/A", "/V:3"}, true, false, false, 0, false}, // without /T
        {{"/T:2", "/V"}, true, false, false, 0, false},
        {{"/T:2", "/V:"}, true, false, false, 0, false},
        {{"/T:2", "/V:0"}, true, false, false, 0, false},
        {{"/T:2", "/V:6"}, true, false, false, 0, false},
        {{"/T:2", "/V:12"}, true, false, false, 0, false},
        {{"/T:2", "/V:x"}, true, false, false, 0, false},
        {{"/T:2", "/V3"}, true, false, false, 0, false},
        {{"/T:2", "/V:2", "/V:2"}, true, false, false, 0, false},
        {{"/T:2", "/V:1", "/V:4"}, true, false, false, 0, false},
        {{"/T:3", "/V:2"}, true, false, false, 0, false},
        {{"/T:2", "/V:2", "/N:5"}, true, false, false, 0, false},
    };
    for (const auto& c : cases) {
        Game game;
        const auto [understood, console, label] = readArguments(c.arguments, game);
        EXPECT_EQ(understood, !c.help) << label;
        EXPECT_EQ(console.find("Komentorivi: VORPELIX [/K:nimi] [/N:n] [/A]\n") !=
                      std::string::npos,
                  !understood)
            << label << ": the help text";
        if (!understood) continue;
        EXPECT_EQ(game.settings.computerMagenta, c.magenta) << label;
        EXPECT_EQ(game.settings.computerCyan, c.cyan) << label;
        EXPECT_EQ(game.settings.speedPercent, c.speed) << label;
        EXPECT_EQ(game.settings.soundEnabled, c.sound) << label;
        EXPECT_EQ(game.settings.computerLevel, c.level) << label;
    }
}

TEST(CommandLine, TheHelpTextStaysAsItWasWithTheLevelOfPlay) {
    headlessReset(startWith({"/V:3"}));
    Game game;
    EXPECT_FALSE(readCommandLine(game));
    std::string withLevel = headlessConsole();
    headlessReset(startWith({"/X"}));
    game = Game{};
    EXPECT_FALSE(readCommandLine(game));
    EXPECT_EQ(withLevel, headlessConsole());
    EXPECT_EQ(withLevel.find("/V"), std::string::npos);
    EXPECT_EQ(withLevel.find("/T"), std::string::npos);
}

class Computer : public PlatformTest {
  protected:
    Game game;

    void start(bool magenta, bool cyan, const std::vector<CellMark>& marks = {}) {
        game.settings.computerMagenta = magenta;
        game.settings.computerCyan = cyan;
        game.settings.soundEnabled = false;
        startRound(game, levelRows(marks));
    }
    struct Trace {
        std::vector<std::pair<int, int>> magenta, cyan;
        bool cyanHeldBackAKey = false, magentaHeldBackAKey = false;
    };
    // Plays `ticks` ticks; `press` scripts keys before each one. Returns every head position.
    template <typename Press> Trace play(int ticks, Press press) {
        Trace trace;
        for (int t = 0; t < ticks && !roundOver(game); ++t) {
            press(t);
            playTick(game);
            trace.magenta.emplace_back(game.magenta.headX, game.magenta.headY);
            trace.cyan.emplace_back(game.cyan.headX, game.cyan.headY);
            trace.cyanHeldBackAKey |= !game.cyan.pendingKey.empty();
            trace.magentaHeldBackAKey |= !game.magenta.pendingKey.empty();
        }
        return trace;
    }
};

TEST_F(Computer, ItSteersOnlyTheWormItWasGiven) {
    for (bool computerMagenta : {true, false}) {
        headlessReset();
        game = Game{};
        start(computerMagenta, !computerMagenta);
        Trace trace = play(600, [](int) {});
        const Worm& left = computerMagenta ? game.cyan : game.magenta;
        const Worm& steered = computerMagenta ? game.magenta : game.cyan;
        int startCell = computerMagenta ? 20 : 3;
        EXPECT_EQ(left.dx, 0) << computerMagenta;
        EXPECT_EQ(left.dy, 0) << computerMagenta;
        EXPECT_EQ(left.headX, startCell);
        EXPECT_EQ(left.headY, startCell);
        EXPECT_GT(steered.points, 10) << "the steered worm eats in 600 ticks";
        EXPECT_FALSE(steered.dead);
        EXPECT_TRUE(screenMatchesPlayfield(game));
    }
}

TEST_F(Computer, ThePlayersKeysNeverSteerTheComputersWorm) {
    // The same round twice from the same seed: once without keys, once with the computer's
    // worm's keys pressed all the time. Its way must not change, and it holds back no key.
    const struct {
        bool computerMagenta;
        std::vector<std::string> keys;
    } cases[] = {{false, {keyUp, keyLeft, keyDown, keyRight}}, {true, {"w", "A", "z", "D"}}};
    for (const auto& c : cases) {
        Trace traces[2];
        for (int pressing = 0; pressing < 2; ++pressing) {
            headlessReset();
            game = Game{};
            start(c.computerMagenta, !c.computerMagenta);
            traces[pressing] = play(2000, [&](int t) {
                if (pressing) headlessKey(c.keys[size_t(t / 3) % 4], headlessPollCount());
            });
        }
        const Trace& quiet = traces[0];
        const Trace& pressed = traces[1];
        EXPECT_EQ(c.computerMagenta ? pressed.magenta : pressed.cyan,
                  c.computerMagenta ? quiet.magenta : quiet.cyan);
        EXPECT_FALSE(c.computerMagenta ? pressed.magentaHeldBackAKey : pressed.cyanHeldBackAKey);
    }
}

TEST_F(Computer, ThePlayerStillSteersTheOtherWorm) {
    start(false, true);
    headlessKey("d", tickPoll(0));
    playTick(game);
    EXPECT_EQ(game.magenta.headX, 4) << "the magenta worm steps right in the tick it is steered";
    EXPECT_EQ(game.magenta.dx, 1);
}

// The playfield of a test drawn as rows; the magenta worm is laid along `body`, head first, as if
// it had crawled there.
struct Scene {
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> body;
};

class ComputerChoice : public Computer {
  protected:
    void layWorm(Worm& w, const std::vector<std::pair<int, int>>& body) {
        setCell(game.playfield, w.headX, w.headY, Empty);
        w.points = std::int16_t(2 * (body.size() + 1));
        w.writeIndex = std::int16_t(body.size() + 1);
        for (size_t i = 0; i < body.size(); ++i) {
            auto [x, y] = body[body.size() - 1 - i]; // the tail first
            w.trailX[i + 1] = std::int16_t(x), w.trailY[i + 1] = std::int16_t(y);
            setCell(game.playfield, x, y, w.code);
        }
        w.headX = std::int16_t(body[0].first), w.headY = std::int16_t(body[0].second);
        w.dx = std::int16_t(body[0].first - body[1].first);
        w.dy = std::int16_t(body[0].second - body[1].second);
        if (w.dx) w.facing = w.dx < 0 ? facingLeft : facingRight;
    }
    void lay(const Scene& scene, bool computerMagenta = true) {
        std::vector<CellMark> marks;
        for (int y = 0; y < int(scene.rows.size()); ++y)
            for (int x = 0; x < int(scene.rows[y].size()); ++x)
                if (scene.rows[y][x] != '.') marks.push_back({x, y, scene.rows[y][x]});
        start(computerMagenta, !computerMagenta, marks);
        setCell(game.playfield, game.item.currentItemX, game.item.currentItemY, Empty);
        game.item.present = false; // only the level's food is there
        layWorm(game.magenta, scene.body);
        game.ticks = 5000; // well into the round
    }
    // The current random item on (x, y), with `timer` ticks left.
    void placeItemAt(int x, int y, int timer) {
        setCell(game.playfield, x, y, Food1);
        game.item = {std::int16_t(x), std::int16_t(y), std::int16_t(timer), 1, true};
    }
    // What the computer, seeing the round for the first time, steers `w` in.
    Direction choice(const Worm& w) {
        ComputerMind mind = mindOf(game, w);
        return computerDirection(game, w, mind);
    }
    Direction choice() { return choice(game.magenta); }
    Direction choice(const Worm& w, ComputerMind mind) { return computerDirection(game, w, mind); }
    // As if the computer had seen `w` step so that its next step comes in `ticks` ticks.
    void seenToStep(ComputerMind& mind, const Worm& w, int ticks) {
        WatchedWorm& seen = w.code == MagentaWorm ? mind.magenta : mind.cyan;
        seen.headCell = std::int16_t(w.headY * fieldSize + w.headX);
        seen.steppedAt = game.ticks + ticks - nextStepTicks(w);
    }
};

bool same(Direction a, int dx, int dy) {
    return a.dx == dx && a.dy == dy;
}

TEST_F(ComputerChoice, ItTakesTheShortestWayToFood) {
    lay({{"", "", "", "", "", "", "", "", "", "", "........1"},
         {{8, 5}, {7, 5}, {6, 5}, {5, 5}, {4, 5}}}); // heading right along row 5
    EXPECT_TRUE(same(choice(), 0, 1)) << "food 5 rows straight down: turn down now";
}

TEST_F(ComputerChoice, ItLeavesFoodInAPocketTooSmallForItsLength) {
    // Food at the end of a dead-end corridor of 3 cells; the worm is 8 cells long.
    lay({{"", "", "", "", "", "", "", "", "", "..........####", "..........1..#", "..........####"},
         {{9, 10}, {9, 11}, {9, 12}, {9, 13}, {9, 14}, {9, 15}, {9, 16}, {9, 17}}});
    EXPECT_FALSE(same(choice(), 1, 0)) << "into the pocket";
}

TEST_F(ComputerChoice, TheCellWhereTheOtherHeadCannotTurnIsNoDanger) {
    // The cyan worm came from the left and has been turned up since its last step: the cell below
    // its head, with the food, would be a reversal for it.
    lay({{"", "", "", "", "", "", "", "", "", "", "", "", "", "..........1"},
         {{10, 14}, {10, 15}, {10, 16}, {10, 17}}}); // heading up
    Worm& cyan = game.cyan;
    setCell(game.playfield, cyan.headX, cyan.headY, Empty);
    cyan.headX = 10, cyan.headY = 12, cyan.dx = 0, cyan.dy = -1;
    setCell(game.playfield, 10, 12, CyanWorm);
    setCell(game.playfield, 9, 12, CyanWorm);
    Direction d = choice();
    EXPECT_TRUE(d.dx == 0 && d.dy == 0) << "straight on to the food: " << d.dx << ", " << d.dy;
}

// Both heads are next to the cell X (11, 10): the magenta worm heads up from (11, 11), the cyan
// worm up from (10, 10) below a wall; beyond X lies food. In a tick in which both
// step, the magenta worm steps first: it may take X, and the cyan worm, entering after it, would
// die; the cyan worm takes X only when the magenta worm steps later. It knows when the other worm
// steps only from when it saw it step: the other worm's countdown says the opposite each time.
TEST_F(ComputerChoice, ItKnowsWhichWormStepsFirstWhereTheHeadsMeet) {
    const struct {
        bool ownMagenta;
        int otherStepsIn; // ticks, as seen
        bool intoX;
    } cases[] = {{true, 0, true}, {false, 0, false}, {false, 4, true}};
    for (const auto& c : cases) {
        headlessReset();
        game = Game{};
        lay({{"", "", "", "", "", "", "", "", "", "..........#1"},
             {{11, 11}, {11, 12}, {11, 13}, {11, 14}}},
            c.ownMagenta);
        layWorm(game.cyan, {{10, 10}, {10, 11}, {10, 12}, {10, 13}});
        Worm& own = c.ownMagenta ? game.magenta : game.cyan;
        Worm& other = c.ownMagenta ? game.cyan : game.magenta;
        ComputerMind mind;
        seenToStep(mind, own, 0);
        seenToStep(mind, other, c.otherStepsIn);
        own.stepCountdown = 1;
        other.stepCountdown = std::int16_t(c.otherStepsIn ? 1 : 5);
        Direction d = choice(own, mind);
        if (d.dx == 0 && d.dy == 0) d = {own.dx, own.dy};
        bool intoX = own.headX + d.dx == 11 && own.headY + d.dy == 10;
        EXPECT_EQ(intoX, c.intoX) << (c.ownMagenta ? "magenta" : "cyan") << ", the other steps in "
                                  << c.otherStepsIn << " ticks";
        EXPECT_FALSE(killsOnEntry(game.playfield, own.headX + d.dx, own.headY + d.dy));
    }
}

// The hole ends the round with what the worm has: at full strength it goes in once the other worm
// cannot pass that, being dead, gone or never steered; the lower levels go in with a lead over a
// worm still eating, the gentlest with anything at all.
TEST_F(ComputerChoice, ItTakesTheHoleWhenTheOtherWormCanNoLongerPassIt) {
    enum Other { Dead, Gone, Eating, Waiting };
    const struct {
        int level;
        Other other;
        int otherPoints;
        bool intoTheHole;
    } cases[] = {{5, Dead, 20, true},    {5, Dead, 24, false},   {5, Gone, 15, true},
                 {5, Gone, 16, false},   {5, Eating, 10, false}, {5, Eating, 14, false},
                 {5, Waiting, 10, true}, {3, Eating, 16, true},  {3, Eating, 17, false},
                 {1, Eating, 30, true}};
    for (const auto& c : cases) {
        headlessReset();
        game = Game{};
        game.settings.computerLevel = std::int16_t(c.level);
        lay({{}, {{10, 13}, {10, 14}, {10, 15}, {10, 16}}}); // heading up
        setCell(game.playfield, 10, 12, Hole);               // right ahead
        Worm& cyan = game.cyan;
        if (c.other == Eating) layWorm(cyan, {{17, 20}, {18, 20}, {19, 20}, {20, 20}});
        game.magenta.points = 16; // 6 foods in this round
        cyan.points = std::int16_t(c.otherPoints);
        cyan.dead = c.other == Dead;
        if (c.other == Gone) {
            cyan.holeState = throughHole;
            setCell(game.playfield, cyan.headX, cyan.headY, Empty);
        }
        ComputerMind mind;
        Direction d = choice(game.magenta, mind);
        bool straight = d.dx == 0 && d.dy == 0;
        EXPECT_EQ(straight, c.intoTheHole)
            << "level " << c.level << ", " << c.other << " with " << c.otherPoints << " points";
    }
}

// A player sees of the item's time only when it appeared. The item lies 8 steps to the right, the
// level's food 6 steps to the left: a fresh item is worth the longer way; one that came long ago
// cannot be reached before it rots.
TEST_F(ComputerChoice, ItJudgesTheItemsTimeFromWhenItSawItAppear) {
    for (int age : {0, 300, 700, 850, 900, 960}) {
        headlessReset();
        game = Game{};
        lay({{"", "", "", "", "", "", "", "", "", "", "", "", "", "....1"},
             {{10, 13}, {10, 14}, {10, 15}, {10, 16}}}); // heading up
        placeItemAt(18, 13, 1000);
        ComputerMind mind;
        watchRound(game, game.magenta, mind);
        game.ticks += age;
        game.item.itemTimer = std::int16_t(1000 - age);
        bool late = age >= 900;
        EXPECT_TRUE(same(choice(game.magenta, mind), late ? -1 : 1, 0)) << "age " << age;
    }
}

// A playfield of walls with the given cells free: each (x, y, width, height) a rectangle.
std::vector<std::string> carved(const std::vector<std::array<int, 4>>& free) {
    std::vector<std::string> rows(fieldSize, std::string(fieldSize, '#'));
    for (const auto& [x, y, width, height] : free)
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column) rows[row][column] = '.';
    return rows;
}

// The worm, 4 cells long, heads up into a wall at (11, 12): left lies a closed room with food
// 3 steps away, right one without. It goes for the food only where the room lets it go on for
// long (a corridor 1 wide lasts only as long as its way), or where the other way has no more.
TEST_F(ComputerChoice, ItGoesForFoodOnlyWhereTheRoomIsEnoughForItsLength) {
    const struct {
        const char* what;
        std::vector<std::array<int, 4>> left, right;
        int dx;
    } cases[] = {
        {"a room of 110 cells left", {{1, 2, 10, 11}}, {{12, 12, 11, 1}, {13, 13, 10, 10}}, -1},
        {"a pocket of 5 cells left", {{6, 12, 5, 1}}, {{12, 12, 11, 1}, {13, 13, 10, 10}}, 1},
        {"10 left, 12 right, the most", {{1, 12, 10, 1}}, {{12, 12, 12, 1}}, 1},
        {"12 left, 12 right", {{1, 12, 10, 1}, {9, 13, 2, 1}}, {{12, 12, 12, 1}}, -1},
    };
    for (const auto& c : cases) {
        headlessReset();
        game = Game{};
        std::vector<std::array<int, 4>> free = c.left;
        free.insert(free.end(), c.right.begin(), c.right.end());
        std::vector<std::string> rows = carved(free);
        rows[12][8] = '1';
        lay({rows, {{11, 12}, {11, 13}, {11, 14}, {11, 15}}});
        Direction d = choice();
        EXPECT_EQ(d.dx, c.dx) << c.what;
        EXPECT_EQ(d.dy, 0) << c.what;
    }
}

// Where counting cells cannot tell life from death: a corridor 2 wide, with its end shut, lets a
// worm turn back along its other lane, but not one that weaves across both. The worm, 12 cells
// long, has just curled down into the corridor beside its own body, which for now shuts the way
// down to the item.
TEST_F(ComputerChoice, ItKeepsALaneFreeToTurnBackInANarrowDeadEnd) {
    std::vector<std::string> rows = {"########################", "########################",
                                     "........................", "........................",
                                     "#####################...", "........................",
                                     "........................", "...############..#######"};
    lay({rows,
         {{20, 3},
          {20, 2},
          {21, 2},
          {21, 3},
          {21, 4},
          {22, 4},
          {22, 3},
          {22, 2},
          {23, 2},
          {23, 3},
          {23, 4},
          {23, 5}}});
    placeItemAt(11, 9, 843);
    int t = 0;
    for (; t < 3000 && !game.magenta.dead; ++t) playTick(game);
    EXPECT_FALSE(game.magenta.dead)
        << "dead in tick " << t << " at " << game.magenta.headX << ", " << game.magenta.headY;
    EXPECT_GT(game.magenta.points, 26) << "it ate";
}

// A worm whose way is already up, by a key pressed since its last step, cannot be turned down
// now, though food and room lie that way: the computer turns it right into the little room
// there, and it does not die in the wall above.
TEST_F(ComputerChoice, ItNeverAsksForTheWayBackWhichTheWormWouldNotTake) {
    std::vector<std::string> rows = carved({{12, 12, 12, 1}, {11, 13, 1, 2}, {1, 15, 22, 8}});
    rows[13][11] = '1'; // right below the head
    lay({rows, {{11, 12}, {10, 12}, {9, 12}, {8, 12}}});
    Worm& w = game.magenta;
    w.dx = 0, w.dy = -1;
    w.stepCountdown = 1; // it steps in this tick
    playTick(game);
    EXPECT_FALSE(w.dead);
    EXPECT_EQ(w.headX, 12);
    EXPECT_EQ(w.headY, 12);
}

std::array<std::string, fieldSize> randomLevel(std::mt19937& chance) {
    const char cells[] = "..........................#%!:1234&&";
    auto rows = levelRows();
    for (auto& row : rows)
        for (char& c : row) c = cells[chance() % (sizeof cells - 1)];
    return rows;
}

TEST(ComputerProperty, ItNeverTurnsIntoACellThatKillsWhenOneThatDoesNotIsOpen) {
    TemporaryFolder folder;
    std::mt19937 chance(97531);
#if defined(__SANITIZE_ADDRESS__)
    constexpr int rounds = 30;
#else
    constexpr int rounds = 80;
#endif
    long decisions = 0, squeezes = 0;
    for (int round = 0; round < rounds; ++round) {
        headlessReset(startWith({}, 100.0 * round));
        seedRandom(round);
        Game game;
        game.settings.computerMagenta = game.settings.computerCyan = true;
        game.settings.soundEnabled = false;
        startRound(game, randomLevel(chance));
        for (int t = 0; t < 20000 && !roundOver(game); ++t) {
            for (const Worm* w : {&game.magenta, &game.cyan}) {
                bool decides = w->stepCountdown == 1 || (w->dx == 0 && w->dy == 0);
                if (w->dead || w->holeState != crawling || !decides) continue;
                ComputerMind mind = mindOf(game, *w); // the steering decides again from it
                Direction d = computerDirection(game, *w, mind);
                if (d.dx == 0 && d.dy == 0) d = {w->dx, w->dy};
                ASSERT_TRUE(d.dx != -w->dx || d.dy != -w->dy || (w->dx == 0 && w->dy == 0));
                bool open = false;
                for (auto [dx, dy] : {std::pair{0, -1}, {-1, 0}, {1, 0}, {0, 1}})
                    if ((dx != -w->dx || dy != -w->dy) &&
                        !killsOnEntry(game.playfield, w->headX + dx, w->headY + dy))
                        open = true;
                ++decisions;
                squeezes += !open;
                if (open) {
                    ASSERT_FALSE(killsOnEntry(game.playfield, w->headX + d.dx, w->headY + d.dy))
                        << "round " << round << " tick " << t << " worm " << w->code;
                }
            }
            playTick(game);
        }
    }
    EXPECT_GT(decisions, 10000);
    std::cout << decisions << " decisions, " << squeezes << " with no way out\n";
}

// Every fact the computer steers by is one that a watcher of the screen learns. Through whole
// rounds at every level of play, each decision is taken again on a copy of the round in which
// what the screen does not show is changed: both worms' step and poop countdowns, the item's
// timer, and the way the other worm's player has just asked it to go, not yet stepped. The
// choice stays the same.
TEST(ComputerProperty, WhatTheScreenDoesNotShowNeverChangesItsChoice) {
    TemporaryFolder folder;
    std::mt19937 chance(2468);
    const std::pair<int, int> ways[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    const std::string magentaKeys[] = {"w", "a", "d", "z"},
                      cyanKeys[] = {keyUp, keyLeft, keyRight, keyDown};
    long decisions = 0;
    for (int round = 0; round < 20; ++round) {
        headlessReset(startWith({}, 10.0 * round));
        seedRandom(round);
        Game game;
        game.settings.computerMagenta = game.settings.computerCyan = true;
        game.settings.computerLevel = std::int16_t(gentlestLevel + round % fullStrength);
        game.settings.soundEnabled = false;
        startRound(game, round % 2 ? randomLevel(chance) : levelRows());
        for (int t = 0; t < 8000 && !roundOver(game); ++t) {
            for (bool magenta : {true, false}) {
                const Worm& w = magenta ? game.magenta : game.cyan;
                if (!decidesThisTick(w)) continue;
                Game altered = game;
                for (Worm* any : {&altered.magenta, &altered.cyan}) {
                    any->stepCountdown = std::int16_t(1 + chance() % 16);
                    any->poopCountdown = std::int16_t(chance() % 9);
                }
                altered.item.itemTimer = std::int16_t(1 + chance() % 1000);
                Worm& other = magenta ? altered.cyan : altered.magenta;
                auto [dx, dy] = ways[chance() % 4];
                if (dx != -other.dx || dy != -other.dy)
                    other.dx = std::int16_t(dx), other.dy = std::int16_t(dy);
                other.turned = chance() % 2;
                other.pendingKey = (magenta ? cyanKeys : magentaKeys)[chance() % 4];
                ComputerMind mind = mindOf(game, w), same = mind;
                Direction seen = computerDirection(game, w, mind);
                Direction unseen =
                    computerDirection(altered, magenta ? altered.magenta : altered.cyan, same);
                ASSERT_TRUE(seen.dx == unseen.dx && seen.dy == unseen.dy)
                    << "round " << round << " tick " << t << " worm " << w.code;
                ++decisions;
            }
            playTick(game);
        }
    }
    EXPECT_GT(decisions, 5000);
}

class ComputerRoundEnd : public PlatformTest {
  protected:
    Game game;
    void SetUp() override {
        PlatformTest::SetUp();
        prepareGameFolder(folder, 7, 9);
        startRound(game);
        game.level.levelTitle = "Testi";
    }
    bool restartsWith(const std::vector<std::string>& keys) {
        long at = headlessPollCount() + 50;
        for (const auto& k : keys) headlessKey(k, at);
        return endRound(game) == AfterRound::NextLevel;
    }
};

TEST_F(ComputerRoundEnd, AComputerWormIsNeverOfferedTheTable) {
    game.settings.computerCyan = true;
    game.cyan.dead = true, game.cyan.points = 200; // a total that would top the table
    game.magenta.holeState = throughHole, game.magenta.points = 15;
    // A name prompt would take the one ENTER as the name and leave the round end waiting.
    EXPECT_TRUE(restartsWith({keyEnter}));
    EXPECT_EQ(headlessScriptedKeysLeft() + headlessBufferedKeys(), 0);
    EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes(tableOfScores({50, 40, 30, 20, 10})));
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(12, 0));
}

TEST_F(ComputerRoundEnd, ThePlayerBesideItIsOfferedTheTableAsAlways) {
    game.settings.computerMagenta = true;
    game.magenta.dead = true, game.magenta.points = 200;
    game.cyan.dead = true, game.cyan.points = 100; // 45 + 9: second place
    EXPECT_TRUE(restartsWith({"P", keyEnter, keyEnter}));
    HighScoreTable table = loadHighScores();
    EXPECT_EQ(table.entries[0].score, 54);
    EXPECT_EQ(table.entries[0].kind, 2);
    EXPECT_EQ(table.entries[0].name, "P");
    for (const auto& entry : table.entries) EXPECT_NE(entry.kind, 1);
}

TEST_F(ComputerRoundEnd, AComputerWormCarriesItsScoreThroughTheHole) {
    game.settings.computerMagenta = game.settings.computerCyan = true;
    game.magenta.holeState = throughHole, game.magenta.points = 30;
    game.cyan.holeState = throughHole, game.cyan.points = 14;
    EXPECT_TRUE(restartsWith({}));
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(27, 13));
}

TEST_F(ComputerRoundEnd, TheDemonstrationPressesEnterItselfAfterAPause) {
    game.settings.computerMagenta = game.settings.computerCyan = true;
    game.magenta.dead = game.cyan.dead = true;
    double before = headlessClock();
    EXPECT_TRUE(restartsWith({}));
    EXPECT_GE(headlessClock() - before, 1.5 + 3.0) << "the results stay a few seconds";
    EXPECT_LE(headlessClock() - before, 1.5 + 10.0);
    EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes(tableOfScores({50, 40, 30, 20, 10})));
}

// ESC struck at any moment of the round end: in the first pause, which drops the keys of a game,
// and in the results.
TEST_F(ComputerRoundEnd, EscEndsTheDemonstration) {
    for (long after : {0L, 49L, 50L, 120L}) { // the results wait 80 polls
        game = Game{};
        SetUp();
        game.settings.computerMagenta = game.settings.computerCyan = true;
        game.magenta.dead = game.cyan.dead = true;
        headlessKey(keyEscape, headlessPollCount() + after);
        EXPECT_EQ(endRound(game), AfterRound::End) << "ESC after " << after << " polls";
        EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 0));
    }
}

TEST_F(Computer, EscAtTheTitleEndsTheDemonstration) {
    prepareGameFolder(folder); // running scores of 0 and 0: the title picture comes
    headlessReset(startWith({"/T:12"}));
    headlessKey(keyEscape, 0);
    GameEnd end = runGameToEnd();
    EXPECT_FALSE(end.starved) << "the demonstration went on";
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(headlessScriptedKeysLeft() + headlessBufferedKeys(), 0);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 0));
}

TEST_F(Computer, TheDemonstrationPlaysRoundAfterRoundWithoutAKey) {
    prepareGameFolder(folder);
    headlessReset(startWith({"/T:12", "/A"}));
    headlessKey(keyEscape, 800'000); // nothing but ESC, late
    EXPECT_EQ(runGameToExit(), 0);
    long starts = std::count(headlessMusicTexts().begin(), headlessMusicTexts().end(), "mbmlt255");
    EXPECT_GE(starts, 3) << "the demonstration went on to new rounds by itself";
    EXPECT_GE(headlessPollCount(), 800'000);
    EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes(tableOfScores({50, 40, 30, 20, 10})));
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 0));
}
} // namespace
