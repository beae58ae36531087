// Two games in one folder: each is its own process, as two players' games are, sharing the
// folder's files while their round ends overlap.
#include "game_support.h"
#include "highScores.h"

#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A game whose round just ended: its magenta worm died with this total (from running scores of
// 0), its cyan worm went through the hole.
void magentaDiedWith(Game& game, int total) {
    startRound(game);
    game.magenta.dead = true;
    game.magenta.points = std::int16_t(2 * total + 10); // a dead worm's round counts half
    game.cyan.holeState = throughHole;
    game.cyan.points = 10;
}

// The round end, at which the player types `name`, then ESC.
void typeNameAndEnd(const std::string& name, long at) {
    headlessType(name + "\r", at);
    headlessKey(keyEscape, at);
}

// Another player's game in the same folder: a process of its own that waits for a byte on
// `start` (when not -1), then plays its round end with this total and name. Its status is 0
// when the round end ran through.
pid_t otherGame(int total, const std::string& name, int start = -1) {
    pid_t child = fork();
    if (child != 0) return child;
    int status = 1;
    try {
        char go = 0;
        if (start < 0 || read(start, &go, 1) == 1) {
            headlessReset();
            Game game;
            magentaDiedWith(game, total);
            typeNameAndEnd(name, headlessPollCount() + 50); // past the keys the round end drops
            status = endRound(game) == AfterRound::End ? 0 : 1;
        }
    } catch (...) {}
    _exit(status);
}

int statusOf(pid_t child) {
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the process waits for an flock that another holds, as the kernel lists it.
bool waitsForALock(pid_t process) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find("-> FLOCK") != std::string::npos &&
            line.find(" " + std::to_string(process) + " ") != std::string::npos)
            return true;
    return false;
}

// The entries of the folder's table as prepared.
const HighScoreEntry n1{3, 50, "n1"}, n2{3, 40, "n2"}, n3{3, 30, "n3"}, n4{3, 20, "n4"};

using SharedFolder = PlatformTest;

// Mended: the game that wrote last dropped the entries that the other had made since it read
// the table.
TEST_F(SharedFolder, TwoGamesWhoseRoundEndsOverlapKeepEachOthersEntries) {
    prepareGameFolder(folder); // a table of 50, 40, 30, 20 and 10
    std::uint64_t shownAlone = 0;
    {
        TemporaryFolder alone; // the same round end with no other game
        prepareGameFolder(alone);
        headlessReset();
        Game game;
        magentaDiedWith(game, 35);
        typeNameAndEnd("Aa", headlessPollCount() + 50);
        endRound(game);
        shownAlone = headlessScreenHash();
    }
    headlessReset();
    Game game;
    magentaDiedWith(game, 35);
    int otherStatus = -1;
    // While this game waits for its player's name, the other game's whole round end runs.
    headlessOnKeyboardIdle([&](bool waiting) {
        if (!waiting || otherStatus != -1) return;
        otherStatus = statusOf(otherGame(45, "Bee"));
        typeNameAndEnd("Aa", headlessPollCount());
    });
    EXPECT_EQ(endRound(game), AfterRound::End);
    EXPECT_EQ(otherStatus, 0);
    EXPECT_EQ(folder.read("vorpelix.top"),
              tableFileBytes({n1, {1, 45, "Bee"}, n2, {1, 35, "Aa"}, n3}));
    EXPECT_EQ(headlessScreenHash(), shownAlone) << "the screen shows this game's table as it was";
}

// Mended as above: between its second reading of the table and its write, a game waits while
// another holds the table's lock.
TEST_F(SharedFolder, AGameWritesTheTableOnlyOnceAnotherHasWrittenIt) {
    prepareGameFolder(folder);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t other = otherGame(45, "Bee", start[0]);
    bool waited = false;
    {
        FileLock writing("vorpelix.top"); // this process is a game in the middle of its write
        ASSERT_EQ(write(start[1], "g", 1), 1);
        for (int poll = 0; poll < 2000 && !waited; ++poll) {
            waited = waitsForALock(other);
            if (!waited) usleep(10000);
        }
        folder.write("vorpelix.top", tableFileBytes({n1, {2, 47, "Cee"}, n2, n3, n4}));
    }
    EXPECT_TRUE(waited) << "the other game waited for the lock";
    EXPECT_EQ(statusOf(other), 0);
    EXPECT_EQ(folder.read("vorpelix.top"),
              tableFileBytes({n1, {2, 47, "Cee"}, {1, 45, "Bee"}, n2, n3}));
    close(start[0]);
    close(start[1]);
}
} // namespace
