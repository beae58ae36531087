// The computer as a player: the /T option, whose worms it steers, its choices, the demonstration
// and its results at the round end.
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
    };
    for (const auto& c : cases) {
        std::string label;
        for (const auto& a : c.arguments) label += a + " ";
        headlessReset(startWith(c.arguments));
        Game game;
        bool understood = readCommandLine(game);
        EXPECT_EQ(understood, !c.help) << label;
        EXPECT_EQ(headlessConsole().find("Komentorivi: VORPELIX [/K:nimi] [/N:n] [/A]\n") !=
                      std::string::npos,
                  !understood)
            << label << ": the help text";
        if (!understood) continue;
        EXPECT_EQ(game.settings.computerMagenta, c.magenta) << label;
        EXPECT_EQ(game.settings.computerCyan, c.cyan) << label;
        EXPECT_EQ(game.settings.speedPercent, c.speed) << label;
        EXPECT_EQ(game.settings.soundEnabled, c.sound) << label;
    }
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

// The playfield of a test drawn as rows; the computer's magenta worm is laid along `body`, head
// first, as if it had crawled there.
struct Scene {
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> body;
};

class ComputerChoice : public Computer {
  protected:
    void lay(const Scene& scene) {
        std::vector<CellMark> marks;
        for (int y = 0; y < int(scene.rows.size()); ++y)
            for (int x = 0; x < int(scene.rows[y].size()); ++x)
                if (scene.rows[y][x] != '.') marks.push_back({x, y, scene.rows[y][x]});
        start(true, false, marks);
        setCell(game.playfield, game.item.currentItemX, game.item.currentItemY, Empty);
        game.item.present = false; // only the level's food is there
        Worm& w = game.magenta;
        setCell(game.playfield, w.headX, w.headY, Empty);
        w.points = std::int16_t(2 * (scene.body.size() + 1));
        w.writeIndex = std::int16_t(scene.body.size() + 1);
        for (size_t i = 0; i < scene.body.size(); ++i) {
            auto [x, y] = scene.body[scene.body.size() - 1 - i]; // the tail first
            w.trailX[i + 1] = std::int16_t(x), w.trailY[i + 1] = std::int16_t(y);
            setCell(game.playfield, x, y, MagentaWorm);
        }
        w.headX = std::int16_t(scene.body[0].first), w.headY = std::int16_t(scene.body[0].second);
        w.dx = std::int16_t(scene.body[0].first - scene.body[1].first);
        w.dy = std::int16_t(scene.body[0].second - scene.body[1].second);
    }
    Direction choice() {
        return computerDirection(game.playfield, game.magenta, game.cyan, game.item);
    }
};

TEST_F(ComputerChoice, ItTakesTheShortestWayToFood) {
    lay({{"", "", "", "", "", "", "", "", "", "", "........1"},
         {{8, 5}, {7, 5}, {6, 5}, {5, 5}, {4, 5}}}); // heading right along row 5
    Direction d = choice();
    EXPECT_EQ(d.dx, 0);
    EXPECT_EQ(d.dy, 1) << "food 5 rows straight down: turn down now";
}

TEST_F(ComputerChoice, ItLeavesFoodInAPocketTooSmallForItsLength) {
    // Food at the end of a dead-end corridor of 3 cells; the worm is 8 cells long.
    lay({{"", "", "", "", "", "", "", "", "", "..........####", "..........1..#", "..........####"},
         {{9, 10}, {9, 11}, {9, 12}, {9, 13}, {9, 14}, {9, 15}, {9, 16}, {9, 17}}});
    Direction d = choice();
    EXPECT_FALSE(d.dx == 1 && d.dy == 0) << "into the pocket";
}

TEST_F(ComputerChoice, ItKeepsClearOfTheOtherWormsHead) {
    // The food lies two cells ahead, but the cyan head beside the way can enter the next cell.
    lay({{"", "", "", "", "", "", "", "", "", "", "", "..........1"},
         {{10, 13}, {10, 14}, {10, 15}, {10, 16}}}); // heading up
    Worm& cyan = game.cyan;
    setCell(game.playfield, cyan.headX, cyan.headY, Empty);
    cyan.headX = 9, cyan.headY = 12, cyan.dx = 1, cyan.dy = 0; // heading right
    setCell(game.playfield, 9, 12, CyanWorm);
    setCell(game.playfield, 8, 12, CyanWorm);
    Direction d = choice();
    EXPECT_EQ(d.dx, 1) << "away to the right: ahead and left are both beside the cyan head";
    EXPECT_EQ(d.dy, 0);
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

TEST_F(ComputerChoice, ItTakesTheHoleOnlyWhenItsResultIsNoWorseThanTheOthers) {
    const struct {
        int otherPoints;
        bool otherDead;
        bool intoTheHole;
    } cases[] = {{10, false, true}, {20, false, false}, {20, true, false}, {11, true, true}};
    for (const auto& c : cases) {
        headlessReset();
        game = Game{};
        lay({{}, {{10, 13}, {10, 14}, {10, 15}, {10, 16}}}); // heading up, 0 points eaten
        setCell(game.playfield, 10, 12, Hole);               // right ahead
        game.cyan.points = std::int16_t(c.otherPoints);
        game.cyan.dead = c.otherDead;
        Direction d = choice();
        bool straight = d.dx == 0 && d.dy == 0;
        EXPECT_EQ(straight, c.intoTheHole) << c.otherPoints << (c.otherDead ? " dead" : "");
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
// 3 steps away, right one without. It goes for the food only when the room is its length's
// thrice and 8, 20 cells, or the most any way has.
TEST_F(ComputerChoice, ItGoesForFoodOnlyWhereTheRoomIsEnoughForItsLength) {
    const struct {
        const char* what;
        std::vector<std::array<int, 4>> left, right;
        int dx;
    } cases[] = {
        {"20 cells left", {{1, 11, 10, 2}}, {{12, 12, 11, 1}, {13, 13, 10, 10}}, -1},
        {"19 cells left", {{2, 11, 9, 1}, {1, 12, 10, 1}}, {{12, 12, 11, 1}, {13, 13, 10, 10}}, 1},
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
                const Worm& other = w == &game.magenta ? game.cyan : game.magenta;
                Direction d = computerDirection(game.playfield, *w, other, game.item);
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
