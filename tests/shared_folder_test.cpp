// Two games in one folder: each is its own process, as two players' games are, sharing the
// folder's files while their round ends overlap.
#include "game_support.h"
#include "highScores.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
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

// What a game whose round end waits 10 s for the table's lock says.
const std::string waitLine = "vorpelix: another game has held the lock of 'vorpelix.top' for 10 s; "
                             "this round's entries wait for it";

// Another player's game in the same folder: a process of its own that waits for a byte on
// `start` (when not -1), then plays its round end with this total and name. When it says that it
// waits for the table's lock it writes "w" to `said` (when not -1), or "x" for any other line.
// Its status is 0 when the round end ran through.
pid_t otherGame(int total, const std::string& name, int start = -1, int said = -1) {
    pid_t child = fork();
    if (child != 0) return child;
    int status = 1;
    try {
        char go = 0;
        if (start < 0 || read(start, &go, 1) == 1) {
            headlessReset();
            headlessOnDelay([said, told = false]() mutable {
                if (said < 0 || told || headlessWarnings().empty()) return;
                told = write(said, headlessWarnings()[0] == waitLine ? "w" : "x", 1) == 1;
            });
            Game game;
            magentaDiedWith(game, total);
            typeNameAndEnd(name, headlessPollCount() + 50); // past the keys the round end drops
            status = endRound(game) == AfterRound::End ? 0 : 1;
        }
    } catch (...) {}
    _exit(status);
}

// The byte that the other game writes to `said`, or 0 when none comes within a minute.
char heardFrom(int said) {
    pollfd ready{said, POLLIN, 0};
    char byte = 0;
    if (poll(&ready, 1, 60000) == 1 && read(said, &byte, 1) == 1) return byte;
    return 0;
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

// What is at `path`, as far as a program could change it: its kind, mode, owner and contents.
std::string whatIsAt(const std::filesystem::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "nothing";
    std::string what = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid);
    if (S_ISLNK(info.st_mode)) return what + " -> " + std::filesystem::read_symlink(path).string();
    if (!S_ISREG(info.st_mode)) return what;
    std::ifstream in(path, std::ios::binary);
    return what + " " + std::string(std::istreambuf_iterator<char>(in), {});
}

// Mended as above: between its second reading of the table and its write, a game waits while
// another holds the table's lock, whatever else the folder holds, and after 10 s says so in one
// line. Mended: a folder, a link, a FIFO, or a file of another user or of mode 000 where the lock
// file went left the table unlocked, or was taken for the lock file and removed.
TEST_F(SharedFolder, AGameWritesTheTableOnlyOnceAnotherHasWrittenIt) {
    namespace fs = std::filesystem;
    const std::string oddName = ".vorpelix.top.lock"; // where the lock file once went
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> make;
        std::string lockedName = "vorpelix.top"; // as the holder names the table
    } cases[] = {
        {"nothing beside the table", [](const fs::path&) {}},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
        {"a link to a player's file",
         [](const fs::path& at) {
             std::ofstream(at.parent_path() / "oma.txt") << "keep";
             fs::create_symlink("oma.txt", at);
         }},
        {"a file of mode 000",
         [](const fs::path& at) {
             std::ofstream(at) << "keep";
             chmod(at.c_str(), 0);
         }},
        {"a FIFO", [](const fs::path& at) { mkfifo(at.c_str(), 0666); }},
        {"another user's file of mode 0666",
         [](const fs::path& at) {
             std::ofstream(at) << "keep";
             chmod(at.c_str(), 0666);
             if (geteuid() == 0) { EXPECT_EQ(chown(at.c_str(), 65534, 65534), 0); }
         }},
        {"the table a link, locked where it leads",
         [](const fs::path& at) {
             fs::create_directory(at.parent_path() / "kept");
             fs::rename(at.parent_path() / "vorpelix.top", at.parent_path() / "kept/vorpelix.top");
             fs::create_symlink("kept/vorpelix.top", at.parent_path() / "vorpelix.top");
         },
         "kept/vorpelix.top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder here;
        prepareGameFolder(here);
        c.make(here.path() / oddName);
        const std::string odd = whatIsAt(here.path() / oddName);
        int start[2], said[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(said), 0);
        pid_t other = otherGame(45, "Bee", start[0], said[1]);
        close(said[1]); // so that the other game's end is heard too
        {
            FileLock writing(c.lockedName); // this process is a game in the middle of its write
            ASSERT_EQ(write(start[1], "g", 1), 1);
            EXPECT_EQ(heardFrom(said[0]), 'w') << "the other game said that it waits";
            here.write(c.lockedName, tableFileBytes({n1, {2, 47, "Cee"}, n2, n3, n4}));
        }
        EXPECT_EQ(statusOf(other), 0);
        EXPECT_EQ(here.read(c.lockedName),
                  tableFileBytes({n1, {2, 47, "Cee"}, {1, 45, "Bee"}, n2, n3}));
        EXPECT_EQ(whatIsAt(here.path() / oddName), odd);
        for (int fd : {start[0], start[1], said[0]}) close(fd);
    }
}

bool ended(pid_t process) {
    int status = 0;
    return waitpid(process, &status, WNOHANG) == process;
}

// A write puts a new file in the table's place. A program that waited for the lock of the old
// one holds it only once it is the file of the name, else it would write the table while the
// program that locked the new file does.
TEST_F(SharedFolder, ALockTakenOnAFileReplacedMeanwhileIsTakenAgainOnTheNewOne) {
    prepareGameFolder(folder);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t waiter = fork(); // before the lock, which a child would share
    if (waiter == 0) {
        char go = 0;
        if (read(start[0], &go, 1) == 1) FileLock lock("vorpelix.top");
        _exit(0);
    }
    std::optional<FileLock> old(std::in_place, "vorpelix.top");
    ASSERT_EQ(write(start[1], "g", 1), 1);
    for (int poll = 0; poll < 2000 && !waitsForALock(waiter); ++poll) usleep(10000);
    ASSERT_TRUE(waitsForALock(waiter));
    folder.write("uusi", tableFileBytes(tableOfScores({9, 8, 7, 6, 5})));
    std::filesystem::rename(folder.path() / "uusi", folder.path() / "vorpelix.top");
    {
        FileLock current("vorpelix.top"); // another program's, on the new file
        old.reset();
        bool waitsAgain = false, gone = false;
        for (int poll = 0; poll < 2000 && !waitsAgain && !gone; ++poll) {
            waitsAgain = waitsForALock(waiter);
            gone = !waitsAgain && ended(waiter);
            if (!waitsAgain && !gone) usleep(10000);
        }
        EXPECT_TRUE(waitsAgain) << "the waiter went on while another held the new file's lock";
        if (gone) return;
    }
    EXPECT_EQ(statusOf(waiter), 0);
    close(start[0]);
    close(start[1]);
}

// A round end's table on the window: the pixels of the area the table is drawn in.
std::vector<int> tableArea() {
    std::vector<int> pixels;
    for (int y = 272; y <= 479; ++y)
        for (int x = 60; x <= 559; ++x) pixels.push_back(pixelAt(x, y));
    return pixels;
}
bool rowLit(int row) {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
        for (int x = 29 * 8; x < 640; ++x)
            if (pixelAt(x, y) != 0) return true;
    return false;
}

// The table as a round end shows it when nobody enters it: both worms went through the hole.
std::vector<int> tableAsRead() {
    TemporaryFolder alone;
    prepareGameFolder(alone);
    headlessReset();
    Game game;
    startRound(game);
    game.magenta.holeState = game.cyan.holeState = throughHole;
    headlessKey(keyEscape, headlessPollCount() + 50);
    endRound(game);
    return tableArea();
}

// A game stopped (say) while it holds the table's lock: after 10 s the waiting game says so, and
// its window shows the table as the file holds it, without the names that are not saved yet, and
// a line that they wait. When the lock comes, the table is written and the window is as ever.
TEST_F(SharedFolder, AGameThatWaitsLongSaysSoAndShowsNoNameAsSavedUntilItIs) {
    const std::vector<int> asRead = tableAsRead();
    std::uint64_t shownAlone = 0;
    {
        TemporaryFolder alone;
        prepareGameFolder(alone);
        headlessReset();
        Game game;
        magentaDiedWith(game, 35);
        typeNameAndEnd("Aa", headlessPollCount() + 50);
        endRound(game);
        shownAlone = headlessScreenHash();
    }
    prepareGameFolder(folder);
    headlessReset();
    Game game;
    magentaDiedWith(game, 35);
    typeNameAndEnd("Aa", headlessPollCount() + 50);
    std::optional<FileLock> stopped(std::in_place, "vorpelix.top");
    int delaysAfterTheLine = 0;
    headlessOnDelay([&] {
        if (headlessWarnings().empty() || !stopped || ++delaysAfterTheLine < 50) return;
        EXPECT_TRUE(tableArea() == asRead) << "the window shows the table as the file holds it";
        EXPECT_TRUE(rowLit(4)) << "and a line that the entries wait";
        EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes({n1, n2, n3, n4, {3, 10, "n5"}}));
        stopped.reset();
    });
    EXPECT_EQ(endRound(game), AfterRound::End);
    EXPECT_FALSE(stopped) << "the game waited until the lock came";
    EXPECT_EQ(headlessWarnings(), std::vector<std::string>{waitLine});
    EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes({n1, n2, {1, 35, "Aa"}, n3, n4}));
    EXPECT_EQ(headlessScreenHash(), shownAlone);
}

std::vector<std::string> pendingFiles(const TemporaryFolder& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().find("pending") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

// Cut short while it waits, the game keeps the round's entries beside the table, and the next
// start puts them into it, once the lock is free.
TEST_F(SharedFolder, AGameClosedWhileItWaitsKeepsTheEntriesForTheNextStart) {
    prepareGameFolder(folder);
    const std::string before = folder.read("vorpelix.top");
    headlessReset();
    Game game;
    magentaDiedWith(game, 35);
    typeNameAndEnd("Aa", headlessPollCount() + 50);
    std::optional<FileLock> stopped(std::in_place, "vorpelix.top");
    headlessOnDelay([] {
        if (!headlessWarnings().empty()) headlessCloseWindow();
    });
    EXPECT_EQ(runProgram([&] { endRound(game); }), 0);
    std::vector<std::string> pending = pendingFiles(folder);
    ASSERT_EQ(pending.size(), 1u);
    const std::string entryLines = tableFileBytes({HighScoreEntry{1, 35, "Aa"}, n1, n2, n3, n4});
    EXPECT_EQ(folder.read(pending[0]), entryLines.substr(0, entryLines.find('\n') + 1));
    EXPECT_EQ(headlessWarnings(),
              (std::vector<std::string>{waitLine, "the round's high-score entries (for the table "
                                                  "at the next start) is kept in " +
                                                      pending[0]}));
    EXPECT_EQ(folder.read("vorpelix.top"), before);

    headlessReset(); // the next start, while the lock is still held: nothing changes
    checkScoreFiles();
    EXPECT_EQ(pendingFiles(folder), pending);
    stopped.reset();
    headlessReset(); // and once it is free
    checkScoreFiles();
    EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes({n1, n2, {1, 35, "Aa"}, n3, n4}));
    EXPECT_TRUE(pendingFiles(folder).empty());
}
} // namespace
