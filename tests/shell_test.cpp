// Start-up, command line, level choice, screen preparation and the round loop of vorpelix.
#include "game_support.h"
#include "texts.h"
#include "tileText.h"

namespace {
using Shell = PlatformTest;

// One command line and its outcome. Where `help` is true the line is refused, and `speed` and
// `sound` are placeholders that the test doesn't compare.
struct CommandCase {
    std::vector<std::string> arguments;
    bool help;
    int speed;
    bool sound;
};

// The speeds cover both ends of the range: 20 and 500 are taken and 19 is refused, while a number
// above 500 loses final digits, so 1000 gives 100 and 501 gives 50. Two different /N: options
// leave the later one in force, but the same one twice is refused.
TEST(CommandLine, OptionsAndTheHelpText) {
    const CommandCase cases[] = {
        {{}, false, 100, true},          {{"/a"}, false, 100, false},
        {{"/k"}, false, 100, true},      {{"/k:metsa", "/n:150"}, false, 150, true},
        {{"/N:200"}, false, 200, true},  {{"/N:20"}, false, 20, true},
        {{"/N:500"}, false, 500, true},  {{"/N:1000"}, false, 100, true},
        {{"/N:501"}, false, 50, true},   {{"/N:150", "/N:200"}, false, 200, true},
        {{"/A/N:30"}, false, 30, false}, {{"/N:19"}, true, 0, true},
        {{"/N:5"}, true, 0, true},       {{"/N:"}, true, 0, true},
        {{"/N:abc"}, true, 0, true},     {{"/N:150", "/N:150"}, true, 0, true},
        {{"/A", "/N:5"}, true, 0, true}, {{"/X"}, true, 0, true},
        {{"hello"}, true, 0, true},
    };
    for (const auto& c : cases) {
        std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        headlessReset(startWith(c.arguments));
        Game game;
        bool understood = readCommandLine(game);
        EXPECT_EQ(understood, !c.help) << label;
        // The help text has to appear exactly when the line is refused, so this one comparison
        // covers both directions.
        EXPECT_EQ(headlessConsole().empty(), understood) << label << ": the help text";
        EXPECT_FALSE(headlessGraphicsMode());
        if (!understood) continue;
        EXPECT_EQ(game.settings.speedPercent, c.speed) << label;
        EXPECT_EQ(game.settings.soundEnabled, c.sound) << label;
    }
}

TEST_F(Shell, TheHelpTextIsPrintedExactlyAndNoFileIsTouched) {
    headlessReset(startWith({"/?"}));
    EXPECT_EQ(runGameToExit(), 0);
    EXPECT_EQ(headlessConsole(),
              "\n"
              "Vorpelix v1.0 (Skvarnolit)\n"
              "\n"
              "Komentorivi: VORPELIX [/K:nimi] [/N:n] [/A]\n"
              "/K:nimi    Vain yksi kenttä\n"
              "/N:n       Pelin nopeus prosentteina (20%-500%)\n"
              "/A         Ei äänitehosteita\n"
              "\n"
              "Sinipunainen mato:      Sinivihreä mato:      Muut näppäimet:\n"
              "    [W]                     [^]               [ENTER] seuraava kenttä\n"
              "[A]--+--[D]             [<]--+--[>]           [ESC] pelin lopetus\n"
              "    [Z]                     [v]\n"
              "\n"
              "Kenttäeditorilla tehdyt kentät ovat automaattisesti mukana pelissä.\n");
    // The help exit comes before any score or table file is written; the folder was never
    // prepared, so even one new file would show here.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(Shell, InEnglishTheHelpTextKeepsItsColumns) {
    HeadlessOptions options = startWith({"/?"});
    options.language = "en";
    headlessReset(options);
    EXPECT_EQ(runGameToExit(), 0);
    EXPECT_EQ(headlessConsole(),
              "\n"
              "Vorpelix v1.0 (Skvarnolit)\n"
              "\n"
              "Command line: VORPELIX [/K:name] [/N:n] [/A]\n"
              "/K:name    Only one level\n"
              "/N:n       Game speed in per cent (20%-500%)\n"
              "/A         No sound effects\n"
              "\n"
              "Magenta worm:           Cyan worm:            Other keys:\n"
              "    [W]                     [^]               [ENTER] next level\n"
              "[A]--+--[D]             [<]--+--[>]           [ESC] end of the game\n"
              "    [Z]                     [v]\n"
              "\n"
              "Levels made with the level editor are in the game automatically.\n");
}

// What VORPELIX_LANGUAGE asks for: a language with a catalogue, or a warning and Finnish.
TEST_F(Shell, TheLanguageIsTheOneAskedForOrFinnishWithAWarning) {
    const struct {
        const char* asked; // nullptr: not set
        const char* entry;
        bool warned;
    } cases[] = {{nullptr, "1. tallenna", false}, {"", "1. tallenna", false},
                 {"fi", "1. tallenna", false},    {"fi_FI.UTF-8", "1. tallenna", false},
                 {"en", "1. save", false},        {"en_GB.UTF-8", "1. save", false},
                 {"EN", "1. save", false},        {"de", "1. tallenna", true},
                 {"english", "1. tallenna", true}};
    for (const auto& c : cases) {
        headlessReset();
        if (c.asked)
            setenv("VORPELIX_LANGUAGE", c.asked, 1);
        else
            unsetenv("VORPELIX_LANGUAGE");
        texts::chooseAsAsked("vorpelix");
        std::string label = c.asked ? c.asked : "(not set)";
        EXPECT_EQ(say(Text::menuSave), c.entry) << label;
        ASSERT_EQ(headlessWarnings().size(), c.warned ? 1u : 0u) << label;
        if (c.warned) {
            EXPECT_EQ(headlessWarnings()[0], "vorpelix: no texts in the language '" + label +
                                                 "' (VORPELIX_LANGUAGE); the texts stay Finnish")
                << label;
        }
    }
    unsetenv("VORPELIX_LANGUAGE");
    texts::choose("");
}

class LevelChoice : public PlatformTest {
  protected:
    // Runs just the command line and the level choice, and returns the file name chosen. The
    // random generator isn't seeded here, so callers use it where the name or a single playable
    // level decides the result. `levelIndex` counts from 1, hence the subtraction.
    std::string chosen(const std::vector<std::string>& arguments) {
        headlessReset(startWith(arguments));
        Game game;
        readCommandLine(game);
        chooseLevel(game);
        return game.levelNames[game.levelIndex - 1];
    }
    void level(const std::string& name, const std::string& title) {
        folder.write(name, levelFileBytes(levelRows(), title));
    }
};

// A level matches when its name without the extension begins the text after /K:, whatever the
// case. "ab" therefore fits AB.VRX but not abc.vrx, while "ABC" fits both.
TEST_F(LevelChoice, KMatchesNamesInAnyLetterCaseAndTheLaterMatchWins) {
    level("AB.VRX", "ab");
    level("abc.vrx", "abc");
    level("zz.vrx", "zz");
    EXPECT_EQ(chosen({"/K:ab"}), "AB.VRX");
    EXPECT_EQ(chosen({"/k:ABC"}), "abc.vrx"); // both patterns occur; abc.vrx comes later
    EXPECT_EQ(chosen({"/K:zz", "/A"}), "zz.vrx");
}

TEST_F(LevelChoice, WithoutAMatchTheChoiceIsRandomAmongAllLevels) {
    for (const char* name : {"a.vrx", "b.vrx", "c.vrx"}) level(name, name);
    std::set<std::string> seen;
    for (int start = 0; start < 60; ++start) {
        headlessReset(startWith({"/K:NOSUCH"}, 1000.0 + start));
        Game game;
        readCommandLine(game);
        // The seed comes from the start time, which differs in each round, and has to be set
        // before the choice draws. Fixed times make the 60 draws the same in every run.
        seedRandom(timerSeconds());
        chooseLevel(game);
        seen.insert(game.levelNames[game.levelIndex - 1]);
    }
    EXPECT_EQ(seen.size(), 3u);
}

// A row has to be 24 characters long: the files here have one of 25, one of 23, too few rows, or
// line ends without the carriage return. Only good.vrx is left to play.
TEST_F(LevelChoice, RefusedAndUnreadableFilesAreNeverPlayed) {
    auto badRow = levelRows();
    badRow[7] += ".";
    folder.write("long.vrx", levelFileBytes(badRow, "pitka"));
    badRow[7] = std::string(23, '.');
    folder.write("short.vrx", levelFileBytes(badRow, "lyhyt"));
    folder.write("cut.vrx", "........................\r\n");
    std::string lfOnly = levelFileBytes(levelRows(), "lf");
    std::erase(lfOnly, '\r');
    folder.write("lf.vrx", lfOnly);
    level("good.vrx", "hyva");
    // Twenty different seeds make it likely that the draw meets refused files first and has to go
    // on to another.
    for (int start = 0; start < 20; ++start) {
        headlessReset(startWith({}, 500.0 + start));
        seedRandom(timerSeconds());
        Game game;
        chooseLevel(game);
        EXPECT_EQ(game.levelNames[game.levelIndex - 1], "good.vrx");
        // The title shows that the level data came from the good file too, with nothing left over
        // from a refused one.
        EXPECT_EQ(game.level.levelTitle, "hyva");
    }
    EXPECT_EQ(chosen({"/K:long"}), "good.vrx"); // a refused /K: level gives another level
}

// The two names differ in case alone, so this needs a file system that tells them apart. Refusing
// one must not strike out the other, as it would if refused names were compared without regard to
// case.
TEST_F(LevelChoice, ARefusedLevelLeavesItsOtherCaseTwinPlayable) {
    folder.write("ab.vrx", "........................\r\n");
    level("AB.VRX", "iso");
    for (int start = 0; start < 10; ++start) { // whichever of the two the choice meets first
        headlessReset(startWith({}, 700.0 + start));
        seedRandom(timerSeconds());
        Game game;
        chooseLevel(game);
        EXPECT_EQ(game.levelNames[game.levelIndex - 1], "AB.VRX");
        EXPECT_EQ(game.level.levelTitle, "iso");
    }
    EXPECT_EQ(chosen({"/K:ab"}), "AB.VRX");
    // The whole list is compared, so a second warning about the same file would fail as well.
    EXPECT_EQ(headlessWarnings(),
              std::vector<std::string>{"vorpelix: level file 'ab.vrx' refused: read past the end "
                                       "of the file, which has 1 line"});
}

TEST_F(LevelChoice, NoPlayableLevelEndsWithAMessageNamingTheFolder) {
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{}, std::vector<std::string>{"bad.vrx"}}) {
        // The first pass has no level file at all, the second has one that is refused; both have
        // to end the same way.
        for (const auto& name : files) folder.write(name, "x\r\n");
        prepareGameFolder(folder);
        // prepareGameFolder supplies the other files the game needs along with this level, so
        // taking the level away leaves its absence as the reason for the end.
        std::filesystem::remove(folder.path() / "only.vrx");
        headlessReset();
        GameEnd end = runGameToEnd();
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.message.find(folder.path().filename().string()), std::string::npos)
            << end.message;
    }
}

TEST_F(Shell, AMissingScoreFileEndsTheGameNamingIt) {
    prepareGameFolder(folder);
    std::filesystem::remove(folder.path() / "vorpelix.scr");
    headlessReset();
    GameEnd end = runGameToEnd();
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.message.find("vorpelix.scr"), std::string::npos) << end.message;
}

TEST_F(Shell, TheTileBankEqualsTheTileTextThoughEverythingWasBlack) {
    prepareScreen();
    EXPECT_EQ(headlessShownColour(0, 0), 0u);
    TileBank bank;
    buildTileBank(bank, gameTiles());
    for (int k = 0; k < gameTileCount; ++k)
        for (int row = 0; row < tileSize; ++row)
            for (int column = 0; column < tileSize; ++column) {
                ASSERT_EQ(bank.tiles[k].pixels[row * tileSize + column],
                          tileText[k * tileSize + row][column] - 'a')
                    << "tile " << k << " row " << row;
                ASSERT_EQ(headlessShownColour(column, k * tileSize + row), 0u) << "nothing shows";
            }
    // Tile lines have 20 letters and the lines of the title picture, which follow them, have 32.
    for (auto letters : tileText) EXPECT_TRUE(letters.size() == 20 || letters.size() == 32);
}

TEST_F(Shell, TheEmptyTileIsThePlayfieldBackground) {
    Game game;
    startRound(game);
    // Paints the whole playfield, 24 by 24 cells of 20 pixels, in colour 8. Cells that then still
    // match the empty tile prove that it is nothing but that colour.
    fillBox(80, 0, 559, 479, 8);
    for (int y : {0, 11, 23})
        for (int x : {0, 7, 23}) EXPECT_TRUE(cellShows(game, x, y, tileEmpty));
}

// The swatches are 13 with an edge of 5 at the lower left, and 11 with an edge of 3 at the upper
// right; the pixels just inside and on each edge pin down their size. Cell (3, 3) has its corner
// at pixel (80 + 60, 60).
TEST_F(Shell, FrameSwatchesAndHeadsAtTheirPlaces) {
    Game game;
    startRound(game);
    EXPECT_EQ(pixelAt(80, 0), 8);
    EXPECT_EQ(pixelAt(559, 479), 8);
    EXPECT_EQ(pixelAt(0, 460), 13);
    EXPECT_EQ(pixelAt(58, 478), 13);
    EXPECT_EQ(pixelAt(59, 479), 5);
    EXPECT_EQ(pixelAt(59, 460), 5);
    EXPECT_EQ(pixelAt(580, 0), 11);
    EXPECT_EQ(pixelAt(639, 19), 3);
    EXPECT_EQ(pixelAt(638, 18), 11);
    EXPECT_EQ(pixelAt(60, 470), 0);
    EXPECT_TRUE(cellShows(game, 3, 3, tileMagentaHeadRight));
    EXPECT_TRUE(cellShows(game, 20, 20, tileCyanHeadLeft));
}

TEST_F(Shell, TheTitleIsBuiltColumnByColumnAndEndsOnAnyKey) {
    prepareGameFolder(folder);
    headlessReset();
    Game game;
    prepareScreen();
    buildTileBank(game.bank, gameTiles());
    // The key is scripted before the call because showTitle returns on a key.
    headlessKey(keyEscape);
    double before = headlessClock();
    showTitle(game);
    // The picture has 32 columns at 0.05 s each, so 1.6 s on the headless clock; waiting for the
    // key adds nothing, as it is already there.
    EXPECT_NEAR(headlessClock() - before, 32 * 0.05, 1e-9);
    EXPECT_EQ(headlessScriptedKeysLeft(), 0);
    EXPECT_EQ(headlessShownColour(300, 300), 0u) << "screen hidden again";
    // Tries each colour number except 0 on one pixel: all have to show as black, so whatever is
    // drawn next stays unseen until the colours are set again.
    for (int a = 1; a < 16; ++a) {
        fillBox(0, 0, 0, 0, a);
        EXPECT_EQ(headlessShownColour(0, 0), 0u);
    }
}

TEST_F(Shell, TitleCellsAndTheirShadows) {
    Game game;
    prepareScreen();
    buildTileBank(game.bank, gameTiles());
    clearScreen();
    drawTitlePicture(game);
    // Reads the title text, which lies behind the tiles' lines. Places outside the picture count
    // as '.', so the neighbour checks below need no bounds of their own.
    auto cell = [](int x, int y) -> char {
        if (x < 0 || y < 0 || x >= titleRowLength || y >= titleRowCount) return '.';
        return tileText[gameTileCount * tileSize + y][x];
    };
    // These fixed places anchor the lookup: were the lines shifted, the loops below would mostly
    // compare the text with itself.
    EXPECT_EQ(cell(30, 3), '&');
    EXPECT_EQ(cell(5, 19), 'A');
    EXPECT_EQ(cell(26, 19), 'B');
    int walls = 0, shadowsChecked = 0;
    for (int y = 0; y < titleRowCount; ++y)
        for (int x = 0; x < titleRowLength; ++x) {
            char c = cell(x, y);
            // The worm letters exist in the title alone; the other characters use the legend of
            // the level files. A character in neither gives -1 and is not compared.
            int tile = c == 'A'               ? tileMagentaHeadRight
                       : c == 'a'             ? tileMagentaBody
                       : c == 'B'             ? tileCyanHeadLeft
                       : c == 'b'             ? tileCyanBody
                       : legendOfCharacter(c) ? int(legendOfCharacter(c)->tile)
                                              : -1;
            if (c != '.' && tile >= 0) {
                EXPECT_EQ(captureTile(20 * x, 20 * y, 20 * x + 19, 20 * y + 19).pixels,
                          game.bank[Tile(tile)].pixels)
                    << x << "," << y;
            }
            if (c != '#' && c != '%') continue;
            ++walls;
            // A shadow that falls on "." cells stays; one under a later tile is covered.
            if (cell(x + 1, y) == '.' && x < 31) {
                // The shadow reaches into the next cell, whose first pixel column is 20 * x + 20.
                // For a wall at (3, 2), pixel (81, 50) has to be black. The last column is left
                // out because no pixel lies beyond it.
                EXPECT_EQ(pixelAt(20 * x + 21, 20 * y + 10), 0) << x << "," << y;
                ++shadowsChecked;
            }
            if (cell(x, y + 1) == '.' && y < 23) {
                EXPECT_EQ(pixelAt(20 * x + 10, 20 * y + 21), 0) << x << "," << y;
            }
        }
    // The minimum counts keep the loops from passing because they found nothing to check.
    EXPECT_GT(walls, 40);
    EXPECT_GT(shadowsChecked, 5);
    // Shadows fall to the right and downwards, so a cell is sure to be plain background only if
    // there is no wall to its left, above it or diagonally between the two.
    auto wall = [&](int x, int y) { return cell(x, y) == '#' || cell(x, y) == '%'; };
    int greyCells = 0;
    for (int y = 0; y < titleRowCount; ++y)
        for (int x = 0; x < titleRowLength; ++x)
            if (cell(x, y) == '.' && !wall(x - 1, y) && !wall(x, y - 1) && !wall(x - 1, y - 1)) {
                EXPECT_EQ(headlessShownColour(20 * x + 10, 20 * y + 10), 0x555555u)
                    << x << "," << y;
                ++greyCells;
            }
    EXPECT_GT(greyCells, 100); // the grey background where nothing is drawn
    int magentaBody = 0, cyanBody = 0;
    for (int y = 19; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            magentaBody += cell(x, y) == 'a', cyanBody += cell(x, y) == 'b';
    EXPECT_EQ(magentaBody, 13);
    EXPECT_EQ(cyanBody, 13);
}

TEST_F(Shell, EscDuringPlayEndsBeforeAnyWormMovesAndLeavesZeroScores) {
    prepareGameFolder(folder, 12, 7);
    headlessReset();
    // The letter is read at the first poll of the tick and ESC at the next. The arrow arrives with
    // ESC but behind it, so it shows whether reading stops there.
    headlessKey("d", tickPoll(0));
    headlessKey(keyEscape, tickPoll(0) + 1);
    headlessKey(keyUp, tickPoll(0) + 1);
    EXPECT_EQ(runGameToExit(), 0);
    // Each number is written with a space on both sides, and the first is padded to 14 characters:
    // " 0 " and 11 spaces, then " 0 " and the line end. The folder was prepared with 12 and 7, so
    // the zeros come from this run.
    EXPECT_EQ(folder.read("vorpelix.scr"),
              bytes({0x20, 0x30, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                     0x20, 0x20, 0x30, 0x20, 0x0D, 0x0A}));
    EXPECT_EQ(headlessScriptedKeysLeft(), 0);
    EXPECT_EQ(headlessBufferedKeys(), 1) << "the arrow behind ESC stays unread";
}

TEST_F(Shell, TheTickRunsItemKeyboardMagentaCyanThenSoundOrWait) {
    Game game;
    // Each food lies one step ahead of a head, magenta going from (3, 3) and cyan from (20, 20),
    // so a single tick makes both worms eat.
    startRound(game, levelRows({{4, 3, '1'}, {19, 20, '2'}}));
    headlessKey("d", tickPoll(0));
    headlessKey(keyLeft, tickPoll(0));
    // Taken before the tick, so that the check below shows the item counting down exactly once.
    std::int16_t timer = game.item.itemTimer;
    playTick(game);
    EXPECT_EQ(game.item.itemTimer, timer - 1);
    EXPECT_EQ(game.magenta.headX, 4);
    EXPECT_EQ(game.cyan.headX, 19);
    // Both ate in the same tick: the cyan worm acted last, so its sound is the one heard.
    ASSERT_FALSE(headlessMusicTexts().empty());
    EXPECT_EQ(headlessMusicTexts().back(), soundEffectText(soundFood2));
    // Playing the sound also clears it, so the next tick doesn't repeat it.
    EXPECT_EQ(game.pendingSound, noSound);
}
} // namespace
