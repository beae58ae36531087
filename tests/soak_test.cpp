// Long play: a million ticks of random keys on random levels, a round end with ENTER after every
// round, and the screen checked against the playfield after every tick.
#include "game_support.h"

#include <iostream>
#include <malloc.h>
#include <random>

namespace {
std::array<std::string, fieldSize> randomLevel(std::mt19937& chance) {
    const char cells[] =
        "................................................................#%!:1234&";
    auto rows = levelRows();
    for (auto& row : rows)
        for (char& c : row) c = cells[chance() % (sizeof cells - 1)];
    return rows;
}

// A player who mostly keeps clear of what lies ahead, and now and then presses any key.
void pressKeys(const Game& game, std::mt19937& chance) {
    const std::string anyKeys[] = {"w", "a", "d", "z", keyUp, keyDown, keyLeft, keyRight, " ", "q"};
    if (chance() % 40 == 0) headlessKey(anyKeys[chance() % 10], headlessPollCount());
    for (const Worm* w : {&game.magenta, &game.cyan}) {
        int x = w->headX + w->dx, y = w->headY + w->dy;
        bool blocked = !inField(x, y) || isSolid(cellAt(game.playfield, x, y));
        if ((w->dx == 0 && w->dy == 0) || (blocked && chance() % 4)) {
            bool magenta = w->code == MagentaWorm;
            const std::string turns[] = {magenta ? "w" : keyUp, magenta ? "a" : keyLeft,
                                         magenta ? "d" : keyRight, magenta ? "z" : keyDown};
            headlessKey(turns[chance() % 4], headlessPollCount());
        }
    }
}

// One round as the round loop plays it, from a fresh record, ended with ENTER.
long playRandomRound(std::mt19937& chance, long tickLimit) {
    Game game;
    headlessKey(" ", 0); // ends the title picture when there is one, and steers no worm
    EXPECT_TRUE(startUp(game));
    chooseLevel(game);
    prepareRound(game);
    long ticks = 0;
    for (; ticks < tickLimit && !roundOver(game); ++ticks) {
        pressKeys(game, chance);
        playTick(game);
        EXPECT_TRUE(screenMatchesPlayfield(game));
        if (::testing::Test::HasFailure()) return -1;
    }
    // Whatever the round left, a name for each prompt and ENTER end it.
    long at = headlessPollCount() + 50;
    for (const char* key : {"S", "o", "a", "k", "\r", "\r", "\r"}) headlessKey(key, at);
    EXPECT_EQ(endRound(game), AfterRound::NextLevel);
    return ticks;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr long soakTicks = 200'000; // the sanitizers make every tick several times slower
#else
constexpr long soakTicks = 1'000'000;
#endif

TEST(Soak, AMillionTicksOfRandomPlayWithRestarts) {
    TemporaryFolder folder("/dev/shm"); // every round end writes two files; keep that quick
    prepareGameFolder(folder);
    headlessReset(startWith({"/N:500"}));
    std::mt19937 chance(1234567);
    long total = 0;
    int rounds = 0;
    [[maybe_unused]] size_t memoryAfterFirstRounds = 0;
    while (total < soakTicks) {
        folder.write("only.vrx", levelFileBytes(randomLevel(chance), "Satunnainen"));
        long ticks = playRandomRound(chance, 20'000);
        ASSERT_GE(ticks, 0) << "round " << rounds;
        total += ticks;
        headlessReset(startWith({"/N:500"}, 1000.0 * ++rounds)); // a fresh platform for each start
        if (rounds == 20) memoryAfterFirstRounds = mallinfo2().uordblks;
    }
    EXPECT_GT(rounds, 20);
    EXPECT_GE(total, soakTicks);
    std::cout << "soak: " << total << " ticks in " << rounds << " rounds\n";
#if !defined(__SANITIZE_ADDRESS__)
    // Nothing piles up from round to round (the sanitizer build checks leaks itself).
    EXPECT_LT(mallinfo2().uordblks, memoryAfterFirstRounds + 4 * 1024 * 1024);
#endif
    // The files the round ends wrote still read back.
    openForReading("vorpelix.top");
    closeAllFiles();
    EXPECT_EQ(folder.read("vorpelix.scr").substr(folder.read("vorpelix.scr").size() - 2), "\r\n");
}

TEST(KeyFlood, HundredsOfKeysInOneTickFillTheBufferAndNothingElseBreaks) {
    TemporaryFolder folder;
    headlessReset();
    Game game;
    startRound(game);
    for (int i = 0; i < 500; ++i) headlessKey(i % 2 ? "d" : keyUp, headlessPollCount());
    playTick(game);
    EXPECT_EQ(headlessBufferedKeys(), keyBufferSize - 4);
    EXPECT_EQ(headlessScriptedKeysLeft(), 0);
    EXPECT_EQ(game.magenta.headX, 4);
    EXPECT_EQ(game.cyan.headY, 19);
    for (int i = 0; i < 20; ++i) playTick(game);
    EXPECT_EQ(headlessBufferedKeys(), 0);
    EXPECT_TRUE(screenMatchesPlayfield(game));
}

TEST(KeyFlood, AFloodAtTheRoundEndIsDroppedAndOnlyTheAnswerCounts) {
    TemporaryFolder folder;
    prepareGameFolder(folder);
    headlessReset();
    Game game;
    startRound(game);
    game.magenta.holeState = game.cyan.holeState = throughHole;
    for (int i = 0; i < 400; ++i) headlessKey(i % 3 ? " " : keyEscape, headlessPollCount());
    headlessKey(keyEnter, headlessPollCount() + 1000);
    EXPECT_EQ(endRound(game), AfterRound::NextLevel);
}
} // namespace
