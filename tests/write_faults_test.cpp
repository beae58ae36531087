// Writes that the system refuses: a full disk and a folder the player may not write to. The old
// file stays whole and readable, the game ends with a message naming the file, and the editor
// goes back to editing.
#include "game_support.h"
#include "vorpedit.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each scenario runs in a child process in which files cannot grow past 4 bytes, or in which the
// current folder cannot be written (as a user without rights when the tests run as root).
enum class Fault { FullDisk, ReadOnlyFolder };

void imposeFault(Fault fault) {
    if (fault == Fault::FullDisk) {
        std::signal(SIGXFSZ, SIG_IGN); // the write then fails with an error instead
        rlimit limit{4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
    } else {
        chmod(".", 0555);
        if (geteuid() == 0 && setuid(65534) != 0) _exit(99); // nobody: root would write anyway
    }
}

// The game's status and message when ESC ends it, run under the fault.
void quitGameUnder(Fault fault) {
    imposeFault(fault);
    headlessReset();
    headlessKey(keyEscape, 0);
    try {
        runGame();
    } catch (const FileFailure& failure) {
        bool named = failure.message.find("vorpelix.scr") != std::string::npos;
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        _exit(named ? 3 : 4);
    } catch (...) { _exit(5); }
    _exit(6);
}

class WriteFaults : public PlatformTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(WriteFaults, TheGameEndsNamingTheFileAndTheOldScoresStay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    prepareGameFolder(folder, 25, 17);
    // Status 3: the failure named the file (stderr itself cannot grow on a full disk).
    EXPECT_EXIT(quitGameUnder(GetParam()), ::testing::ExitedWithCode(3), "");
    chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(25, 17));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
}

void saveInEditorUnder(Fault fault) {
    imposeFault(fault);
    headlessReset(startWith({"vanha"}));
    for (const char* key : {"5", "\x1b", "1"}) headlessKey(key);
    headlessType("vanha\rUusi nimi\r");
    headlessKey(" ");    // after the message
    headlessKey("\x1b"); // the menu again
    headlessKey("5");    // and quit
    try {
        runEditor();
    } catch (...) { _exit(5); }
    _exit(3);
}

TEST_P(WriteFaults, TheEditorKeepsTheLevelAndTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string old = levelFileBytes(levelRows({{0, 0, '%'}}), "Vanha");
    folder.write("vanha.vrx", old);
    EXPECT_EXIT(saveInEditorUnder(GetParam()), ::testing::ExitedWithCode(3), "");
    chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(folder.read("vanha.vrx"), old);
}

// The game as a user without rights (nobody, when the tests run as root), with no keys: it must
// end before any round with a failure that begins with `expected`.
void startGameAsUserWithoutRights(const std::string& expected) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(99);
    headlessReset();
    try {
        runGame();
    } catch (const FileFailure& failure) {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        _exit(failure.message.find(expected) == 0 && !headlessGraphicsMode() ? 3 : 4);
    } catch (...) { _exit(5); }
    _exit(6);
}

using StartChecks = PlatformTest;

TEST_F(StartChecks, AFolderOrTableTheGameCannotWriteEndsItBeforeTheRound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    prepareGameFolder(folder, 25, 17);
    chmod(folder.path().c_str(), 0555);
    EXPECT_EXIT(startGameAsUserWithoutRights("cannot write 'vorpelix.scr'"),
                ::testing::ExitedWithCode(3), "cannot write 'vorpelix.scr'");
    // A table made read-only on purpose, in a folder anyone may write: it is not replaced.
    chmod(folder.path().c_str(), 0777);
    chmod((folder.path() / "vorpelix.scr").c_str(), 0666);
    chmod((folder.path() / "vorpelix.top").c_str(), 0444);
    EXPECT_EXIT(startGameAsUserWithoutRights("cannot write 'vorpelix.top'"),
                ::testing::ExitedWithCode(3), "cannot write 'vorpelix.top': Permission denied");
    chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(25, 17));
    EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes(tableOfScores({50, 40, 30, 20, 10})));
    EXPECT_EQ(std::filesystem::status(folder.path() / "vorpelix.top").permissions(),
              std::filesystem::perms(0444));
}

TEST_F(StartChecks, AFolderThatCannotBeListedIsSaidToBeSoWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    prepareGameFolder(folder, 25, 17);
    chmod(folder.path().c_str(), 0311); // entered, but not read
    EXPECT_EXIT(startGameAsUserWithoutRights("cannot list the folder "),
                ::testing::ExitedWithCode(3), "cannot list the folder .*: Permission denied");
    chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(25, 17));
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults,
                         ::testing::Values(Fault::FullDisk, Fault::ReadOnlyFolder),
                         [](const auto& info) {
                             return info.param == Fault::FullDisk ? "FullDisk" : "ReadOnlyFolder";
                         });
} // namespace
