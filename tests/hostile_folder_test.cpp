// A hostile or unlucky game folder: huge and special files in place of the game's files, links,
// modes, temporary files left by a crash, a folder that cannot be written. Nothing is lost,
// nothing hangs, and every refusal says why.
#include "files.h"
#include "game_support.h"
#include "highScores.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using HostileFolder = PlatformTest;

const std::string hugeReason = "it is larger than 1 MiB";
const std::string specialReason = "it is not a regular file";

std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileFailure& failure) { return failure.message; }
    return "";
}

void makeSparse(const TemporaryFolder& folder, const std::string& name, off_t size) {
    int fd = open((folder.path() / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// Every file of the folder that a write left behind, hidden ones included.
std::vector<std::string> leftovers(const TemporaryFolder& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        if (entry.path().filename().string().find("vorpelix-new") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

std::string chosenLevel(const std::vector<std::string>& arguments) {
    headlessReset(startWith(arguments));
    Game game;
    readCommandLine(game);
    chooseLevel(game);
    return game.levelNames[game.levelIndex - 1];
}

// Ends the game through ESC at the first poll; the message, or "" when it ended without one.
std::string quitMessage() {
    headlessReset();
    headlessKey(keyEscape, 0);
    return runGameToEnd().message;
}

TEST_F(HostileFolder, HugeFilesAreRefusedUnreadAndSmallOnesStillRead) {
    prepareGameFolder(folder);
    const off_t huge = off_t(40) << 30; // sparse: no disk space, no time
    makeSparse(folder, "zzz.vrx", huge);
    EXPECT_EQ(chosenLevel({"/K:zzz"}), "only.vrx");
    EXPECT_EQ(failureOf([] { readLevelFile("zzz.vrx"); }), "cannot open 'zzz.vrx': " + hugeReason);
    EXPECT_EQ(fs::file_size(folder.path() / "zzz.vrx"), uintmax_t(huge));

    // Just below the limit the file is read as ever: the level is played, the rest ignored.
    std::string nearlyMegabyte = levelFileBytes(levelRows(), "Iso");
    nearlyMegabyte += std::string((1 << 20) - nearlyMegabyte.size(), '.');
    folder.write("iso.vrx", nearlyMegabyte);
    EXPECT_EQ(chosenLevel({"/K:iso"}), "iso.vrx");

    makeSparse(folder, "vorpelix.scr", off_t(1 << 20) + 1);
    EXPECT_EQ(quitMessage(), "cannot open 'vorpelix.scr': " + hugeReason);
}

TEST_F(HostileFolder, AFifoOrFolderInPlaceOfAFileIsRefusedWithoutWaiting) {
    prepareGameFolder(folder);
    ASSERT_EQ(mkfifo((folder.path() / "putki.vrx").c_str(), 0644), 0);
    // A level swapped for a FIFO after the scan: opening it must not wait for a writer.
    EXPECT_EQ(failureOf([] { readLevelFile("putki.vrx"); }),
              "cannot open 'putki.vrx': " + specialReason);
    EXPECT_EQ(chosenLevel({"/K:putki"}), "only.vrx");

    struct Case {
        std::string file;
        bool fifo; // else a folder
        std::string reason;
    } cases[] = {{"vorpelix.scr", true, specialReason},
                 {"vorpelix.top", true, specialReason},
                 {"vorpelix.top", false, "it is a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TemporaryFolder here;
        prepareGameFolder(here);
        fs::remove(here.path() / c.file);
        if (c.fifo)
            ASSERT_EQ(mkfifo((here.path() / c.file).c_str(), 0644), 0);
        else
            fs::create_directory(here.path() / c.file);
        EXPECT_EQ(quitMessage(), "cannot open '" + c.file + "': " + c.reason);
        EXPECT_EQ(fs::status(here.path() / c.file).type(),
                  c.fifo ? fs::file_type::fifo : fs::file_type::directory);
    }
}

TEST_F(HostileFolder, AWriteGoesThroughALinkAndKeepsTheFilesMode) {
    prepareGameFolder(folder, 25, 17);
    fs::create_directory(folder.path() / "kept");
    for (const char* name : {"vorpelix.scr", "vorpelix.top"}) {
        fs::rename(folder.path() / name, folder.path() / "kept" / name);
        fs::create_symlink(fs::path("kept") / name, folder.path() / name);
    }
    chmod((folder.path() / "kept" / "vorpelix.scr").c_str(), 0640);
    EXPECT_EQ(quitMessage(), "");
    EXPECT_TRUE(fs::is_symlink(folder.path() / "vorpelix.scr"));
    EXPECT_EQ(folder.read("kept/vorpelix.scr"), scoreFileBytes(0, 0));
    EXPECT_EQ(fs::status(folder.path() / "kept/vorpelix.scr").permissions(), fs::perms(0640));
    EXPECT_TRUE(leftovers(folder).empty());

    // The table, saved through its link and back, reads the same.
    HighScoreTable table = loadHighScores();
    saveHighScores(table);
    EXPECT_TRUE(fs::is_symlink(folder.path() / "vorpelix.top"));
    EXPECT_EQ(folder.read("kept/vorpelix.top"),
              tableFileBytes(tableOfScores({50, 40, 30, 20, 10})));
}

TEST_F(HostileFolder, OddEntriesWhereTheOldTemporaryFileWentAreLeftAlone) {
    prepareGameFolder(folder, 25, 17);
    // What earlier versions named their temporary file: a link to a file, and a folder.
    folder.write("elsewhere.txt", "not to be written");
    fs::create_symlink("elsewhere.txt", folder.path() / ".vorpelix.scr.new");
    fs::create_directory(folder.path() / ".vorpelix.top.new");
    EXPECT_EQ(quitMessage(), "");
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 0));
    EXPECT_EQ(folder.read("elsewhere.txt"), "not to be written");
    EXPECT_TRUE(fs::is_directory(folder.path() / ".vorpelix.top.new"));
    saveHighScores(loadHighScores());
    EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes(tableOfScores({50, 40, 30, 20, 10})));
    EXPECT_TRUE(leftovers(folder).empty());
}

pid_t endedProcess() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(HostileFolder, TemporaryFilesOfEndedProgramsGoAtTheNextStartAndNothingElse) {
    std::string dead = std::to_string(endedProcess());
    std::string alive = std::to_string(getppid()); // still running: its write may be under way
    std::vector<std::string> gone = {".vorpelix.scr." + dead + ".a1b2c3.vorpelix-new",
                                     ".taso.vrx." + dead + ".zzzzzz.vorpelix-new"};
    // A player's own file without random letters, one of a file without a name, and entries kept
    // for the table's next write stay too.
    std::vector<std::string> kept = {".vorpelix.scr." + alive + ".a1b2c3.vorpelix-new",
                                     ".vorpelix.scr.new",
                                     "vorpelix.scr." + dead + ".a1b2c3.vorpelix-new",
                                     ".vorpelix.scr." + dead + ".a1b2.vorpelix-new",
                                     ".vorpelix.scr.x" + dead + ".a1b2c3.vorpelix-new",
                                     ".vorpelix.scr.0" + dead + ".a1b2c3.vorpelix-new",
                                     ".vorpelix.top." + dead + ".my-own.vorpelix-new",
                                     ".." + dead + ".a1b2c3.vorpelix-new",
                                     ".vorpelix.top." + dead + ".a1b2c3.vorpelix-pending",
                                     "muistiinpanot.txt"};
    for (const auto& name : gone) folder.write(name, "cut");
    for (const auto& name : kept) folder.write(name, "keep");
    fs::create_symlink("muistiinpanot.txt",
                       folder.path() / (".x." + dead + ".abcdef.vorpelix-new"));
    files::removeLeftTemporaries();
    for (const auto& name : gone) EXPECT_FALSE(folder.exists(name)) << name;
    for (const auto& name : kept) EXPECT_EQ(folder.read(name), "keep") << name;
    EXPECT_TRUE(fs::is_symlink(folder.path() / (".x." + dead + ".abcdef.vorpelix-new")));
}

TEST_F(HostileFolder, TheGameEndsAtTheStartWhenTheTableIsMissingOrBroken) {
    struct Case {
        std::string label, table, message;
    } cases[] = {
        {"missing", "", "cannot open 'vorpelix.top': No such file or directory"},
        {"four entries", tableFileBytes(tableOfScores({5, 4, 3, 2, 1})).substr(0, 4 * 32),
         "vorpelix.top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TemporaryFolder here;
        prepareGameFolder(here, 25, 17);
        if (c.table.empty())
            fs::remove(here.path() / "vorpelix.top");
        else
            here.write("vorpelix.top", c.table);
        headlessReset();
        GameEnd end = runGameToEnd();
        EXPECT_FALSE(end.starved) << "a round was played";
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.message.find(c.message), std::string::npos) << end.message;
        EXPECT_FALSE(headlessGraphicsMode()) << "no round began";
        EXPECT_EQ(here.read("vorpelix.scr"), scoreFileBytes(25, 17));
    }
}

TEST_F(HostileFolder, ReadErrorsGiveTheSystemsReason) {
    // Reading this file at its start fails with an I/O error.
    EXPECT_EQ(failureOf([] { openForReading("/proc/self/mem"); }),
              "cannot read '/proc/self/mem': Input/output error");
}

TEST_F(HostileFolder, ThousandsOfRefusedLevelsAreEachRefusedOnceAndTheGoodOneIsPlayed) {
    prepareGameFolder(folder);
    for (int i = 0; i < 3000; ++i) folder.write("huono" + std::to_string(i) + ".vrx", "x\r\n");
    headlessReset();
    Game game;
    // Each refused level leaves the one list, so the next choice is among the rest.
    chooseLevel(game);
    EXPECT_EQ(game.levelNames[game.levelIndex - 1], "only.vrx");
    EXPECT_EQ(game.levelNames.size(), 3001u - game.refusedLevels.size());
    EXPECT_EQ(headlessWarnings().size(), game.refusedLevels.size());
    std::set<std::string> named(headlessWarnings().begin(), headlessWarnings().end());
    EXPECT_EQ(named.size(), headlessWarnings().size()) << "a file was refused twice";
}

TEST_F(HostileFolder, LevelsWhoseNamesCannotBeShownAreNamedWhenSkipped) {
    prepareGameFolder(folder);
    fs::remove(folder.path() / "only.vrx");
    const std::string level = levelFileBytes(levelRows(), "Testi");
    folder.write("huono\xFF.vrx", level);                // not UTF-8
    folder.write("\xE6\x97\xA5\xE6\x9C\xAC.vrx", level); // not in code page 437
    headlessReset();
    GameEnd end = runGameToEnd();
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.message.find("no playable level file"), std::string::npos) << end.message;
    const std::string why =
        "' skipped: its name is not UTF-8 or holds characters that code page 437 cannot show";
    EXPECT_EQ(headlessWarnings(),
              (std::vector<std::string>{"vorpelix: level file '??.vrx" + why,
                                        "vorpelix: level file 'huono?.vrx" + why}));
}

// Each name is opened as it is or skipped, never taken for another file: over-long forms of "/"
// and NUL, surrogates, code points past U+10FFFF and a lead byte in place of a continuation are
// not UTF-8, and DEL is a name of its own.
TEST_F(HostileFolder, ANameIsOpenedAsItIsOrSkippedButNeverTakenForAnother) {
    prepareGameFolder(folder);
    fs::remove(folder.path() / "only.vrx");
    fs::create_directory(folder.path() / "ab");
    folder.write("ab/cd.vrx", levelFileBytes(levelRows(), "alikansio")); // "ab/cd.vrx"
    folder.write("x", levelFileBytes(levelRows(), "toinen"));            // "x\0.vrx"
    const char* notUtf8[] = {
        "ab\300\257cd.vrx",         "ab\340\200\257cd.vrx", // "/" in two and three bytes
        "ab\360\200\200\257cd.vrx", "x\xC0\x80.vrx",        // in four; NUL in two
        "\xED\xA0\x80.vrx",         "\xF4\x90\x80\x80.vrx", // a surrogate, past U+10FFFF
    };
    for (const char* name : notUtf8) folder.write(name, levelFileBytes(levelRows(), "huono"));
    for (const char* name : {"\xC3\xC4.vrx", "ab\xC3\xE4"
                                             "cd.vrx"}) // lead bytes as continuations
        folder.write(name, levelFileBytes(levelRows(), "huono"));
    folder.write("\x7F.vrx", levelFileBytes(levelRows(), "poisto"));
    EXPECT_EQ(chosenLevel({}), "\x7F.vrx");
    const std::string why =
        "' skipped: its name is not UTF-8 or holds characters that code page 437 cannot show";
    std::vector<std::string> skipped;
    for (const char* name : {"?", "?", "??", "ab??cd", "ab?cd", "ab?cd", "ab?cd", "x?"})
        skipped.push_back("vorpelix: level file '" + std::string(name) + ".vrx" + why);
    EXPECT_EQ(headlessWarnings(), skipped);
}

TEST(OutOfMemory, EndsTheProgramWithAMessageInsteadOfAnAbort) {
    headlessReset();
    EXPECT_EQ(runProgram([] { throw std::bad_alloc(); }), 1);
}
} // namespace
