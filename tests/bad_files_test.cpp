// Damaged or foreign level files, running scores and high-score tables: what the player gets is
// the file played, the file refused, or the game ending with a message that names the file; never
// a crash, a hang or a damaged file left behind.
#include "game_support.h"
#include "highScores.h"

#include <algorithm>

namespace {
using BadFiles = PlatformTest;

std::string withLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string out;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        out += text.substr(at, end - at) + lineEnd;
    return out;
}

// ---- Level files ----

enum class Level { Played, Refused };

struct LevelCase {
    std::string label;
    std::string bytes;
    Level outcome;
    std::string title; // as read, when played
    std::string why;   // the reason the game gives on standard error, when refused
};

std::vector<LevelCase> levelCases() {
    const std::string testi = levelFileBytes(levelRows(), "Testi");
    const std::string megabytes(3 << 20, '.');
    auto rowsWith = [](int row, const std::string& text) {
        auto rows = levelRows();
        rows[row] = text;
        return rows;
    };
    std::string binary;
    for (int i = 0; i < 1024; ++i) binary += char(i % 256);
    std::string nulRow = std::string(10, '.') + std::string(1, '\0') + std::string(13, '.');
    const std::string nulTitle("a\0b", 3);
    std::string unquoted = testi.substr(0, 24 * 26) + "  Mets\x84, iso\r\n";
    return {
        {"empty", "", Level::Refused, "", "read past the end of the file, which has 0 lines"},
        {"binary", binary, Level::Refused, "", "its lines end without CR"},
        {"nearly a megabyte after the 25th line", testi + std::string(1000000, '.'), Level::Played,
         "Testi", ""},
        // Over 1 MiB: refused unread.
        {"megabytes after the 25th line", testi + megabytes, Level::Refused, "",
         "cannot open it: it is larger than 1 MiB"},
        {"megabytes without a line end", megabytes, Level::Refused, "",
         "cannot open it: it is larger than 1 MiB"},
        {"a row of 100 000", levelFileBytes(rowsWith(5, std::string(100000, '.')), "x"),
         Level::Refused, "", "row 6 has 100000 characters instead of 24"},
        {"NUL in a row and the name", levelFileBytes(rowsWith(5, nulRow), nulTitle), Level::Played,
         nulTitle, ""},
        {"only NUL bytes", std::string(700, '\0'), Level::Refused, "",
         "read past the end of the file, which has 0 lines"},
        {"LF-only lines", withLineEnds(testi, "\n"), Level::Refused, "",
         "its lines end without CR"},
        {"CR-only lines", withLineEnds(testi, "\r"), Level::Played, "Testi", ""},
        {"no 25th line", testi.substr(0, 24 * 26), Level::Refused, "",
         "read past the end of the file, which has 24 lines"},
        {"25th line without quotes", unquoted, Level::Played, "Mets\x84", ""},
        {"a row of 23", levelFileBytes(rowsWith(7, std::string(23, '.')), "x"), Level::Refused, "",
         "row 8 has 23 characters instead of 24"},
        {"a row of 25", levelFileBytes(rowsWith(7, std::string(25, '#')), "x"), Level::Refused, "",
         "row 8 has 25 characters instead of 24"},
        {"a name of 30", levelFileBytes(levelRows(), std::string(30, 'n')), Level::Played,
         std::string(30, 'n'), ""},
    };
}

TEST_F(BadFiles, ALevelFileIsPlayedOrRefusedAndARefusedOneAloneEndsTheGame) {
    for (const auto& c : levelCases()) {
        SCOPED_TRACE(c.label);
        {
            // Asked for by name beside a good level: played, or passed over for the good one.
            TemporaryFolder here;
            here.write("case.vrx", c.bytes);
            here.write("good.vrx", levelFileBytes(levelRows(), "hyva"));
            headlessReset(startWith({"/K:case"}));
            Game game;
            readCommandLine(game);
            chooseLevel(game);
            const std::string& chosen = game.levelNames[game.levelIndex - 1];
            if (c.outcome == Level::Played) {
                EXPECT_EQ(chosen, "case.vrx");
                EXPECT_EQ(game.level.levelTitle, c.title);
                EXPECT_TRUE(levelRowsValid(game.level));
            } else {
                EXPECT_EQ(chosen, "good.vrx");
                EXPECT_EQ(game.level.levelTitle, "hyva");
                EXPECT_EQ(game.refusedLevels, std::set<std::string>{"case.vrx"});
                EXPECT_EQ(
                    headlessWarnings(),
                    std::vector<std::string>{"vorpelix: level file 'case.vrx' refused: " + c.why});
            }
            EXPECT_EQ(here.read("case.vrx"), c.bytes);
        }
        if (c.outcome == Level::Refused) {
            // The only level of the folder: the game ends at once, naming the folder.
            TemporaryFolder here;
            prepareGameFolder(here);
            here.write("only.vrx", c.bytes);
            headlessReset();
            GameEnd end = runGameToEnd();
            EXPECT_FALSE(end.starved) << "the level was played";
            EXPECT_EQ(end.status, 1);
            EXPECT_NE(end.message.find(here.path().filename().string()), std::string::npos)
                << end.message;
            EXPECT_EQ(here.read("only.vrx"), c.bytes);
            EXPECT_EQ(here.read("vorpelix.scr"), scoreFileBytes(0, 0));
        }
    }
}

// ---- The running-score file and the high-score table ----

// The round end of a round that both worms left through the hole, the magenta worm with 3 points
// more than it started with; ENTER at the end. True when it asked for the next level.
bool roundEndRestarts() {
    Game game;
    startRound(game);
    game.level.levelTitle = "Testi";
    game.magenta.holeState = game.cyan.holeState = throughHole;
    game.magenta.points = 13;
    headlessKey(keyEnter, headlessPollCount() + 50);
    return endRound(game) == AfterRound::NextLevel;
}

// Runs `action`, which must end the game with a message naming `fileName`.
template <typename Action> void expectEndNaming(const std::string& fileName, Action action) {
    try {
        action();
        ADD_FAILURE() << "the game went on";
    } catch (const FileFailure& failure) {
        EXPECT_NE(failure.message.find(fileName), std::string::npos) << failure.message;
    }
}

struct ScoreCase {
    std::string label;
    std::string bytes;
    bool readable;
    int magenta, cyan; // as read
};

TEST_F(BadFiles, TheRunningScoreFileIsReadAsNumbersOrEndsTheGameNamingIt) {
    const std::string written = scoreFileBytes(123, 45);
    const ScoreCase cases[] = {
        {"empty", "", false, 0, 0},
        {"one number", " 5 \r\n", false, 0, 0},
        {"cut in the gap", written.substr(0, 10), false, 0, 0},
        {"cut in the second number", written.substr(0, 16), true, 123, 4},
        {"words", "kymmenen viisi\r\n", true, 0, 0},
        {"digits before a word", "12abc x7\r\n", true, 12, 0},
        {"huge numbers", " 99999999999 123456789\r\n", true, 32767, 32767},
        {"negative numbers", "-5 -99999999\r\n", true, -5, -32768},
        {"CR-only line ends", " 5 \r 7 \r", true, 5, 7},
        {"CR only after the game's line", withLineEnds(written, "\r"), true, 123, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TemporaryFolder here;
        prepareGameFolder(here);

        // At the level start: a fresh start with the title picture when both read as 0. The
        // title takes the first ESC; the second (or the first, without a title) ends the game.
        here.write("vorpelix.scr", c.bytes);
        headlessReset();
        headlessKey(keyEscape, 0);
        headlessKey(keyEscape, 1);
        if (c.readable) {
            EXPECT_EQ(runGameToExit(), 0);
            EXPECT_EQ(headlessScriptedKeysLeft() == 0, c.magenta == 0 && c.cyan == 0);
            EXPECT_EQ(here.read("vorpelix.scr"), scoreFileBytes(0, 0));
        } else {
            expectEndNaming("vorpelix.scr", runGame);
            EXPECT_EQ(here.read("vorpelix.scr"), c.bytes);
        }

        // At the round end: the scores read are carried on, 3 more for the magenta worm.
        here.write("vorpelix.scr", c.bytes);
        headlessReset();
        if (c.readable) {
            EXPECT_TRUE(roundEndRestarts());
            EXPECT_EQ(here.read("vorpelix.scr"),
                      scoreFileBytes(std::min(c.magenta + 3, 32767), c.cyan));
        } else {
            expectEndNaming("vorpelix.scr", roundEndRestarts);
            EXPECT_EQ(here.read("vorpelix.scr"), c.bytes);
        }
    }
}

struct TableCase {
    std::string label;
    std::string bytes;
    bool readable;
    HighScoreEntry each; // every entry as read, when readable and the same for all five
};

TEST_F(BadFiles, TheHighScoreFileIsReadAndWrittenBackWholeOrEndsTheGameNamingIt) {
    const std::string written = tableFileBytes(tableOfScores({50, 40, 30, 20, 10}));
    const TableCase cases[] = {
        {"empty", "", false, {}},
        {"four entries", written.substr(0, written.rfind(" 3 ")), false, {}},
        {"cut before the last name", written.substr(0, written.rfind(" 10 ") + 4), false, {}},
        {"LF-only line ends", withLineEnds(written, "\n"), false, {}},
        {"words", repeated("yksi kaksi kolme\r\n", 5), true, {0, 0, "kolme"}},
        {"huge and negative numbers",
         repeated(" 99999 -99999999 iso\r\n", 5),
         true,
         {32767, -32768, "iso"}},
        {"CR-only line ends", repeated(" 1 7 n\r", 5), true, {1, 7, "n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TemporaryFolder here;
        prepareGameFolder(here);
        here.write("vorpelix.top", c.bytes);
        headlessReset();
        if (!c.readable) {
            expectEndNaming("vorpelix.top", roundEndRestarts);
            EXPECT_EQ(here.read("vorpelix.top"), c.bytes);
            continue;
        }
        // Nobody died, so the table is only shown and saved: in the game's own layout.
        EXPECT_TRUE(roundEndRestarts());
        std::array<HighScoreEntry, 5> entries;
        entries.fill(c.each);
        EXPECT_EQ(here.read("vorpelix.top"), tableFileBytes(entries));
        HighScoreTable again = loadHighScores();
        for (const auto& e : again.entries)
            EXPECT_TRUE(e.kind == c.each.kind && e.score == c.each.score && e.name == c.each.name)
                << e.kind << " " << e.score << " " << e.name;
    }
    // The CR-only table as the game writes it, read and written back with CR LF.
    prepareGameFolder(folder);
    folder.write("vorpelix.top", withLineEnds(written, "\r"));
    headlessReset();
    EXPECT_TRUE(roundEndRestarts());
    EXPECT_EQ(folder.read("vorpelix.top"), written);
}
} // namespace
