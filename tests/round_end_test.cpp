// The round end: scores, the running-score file, the high-score table and the final keys.
#include "game_support.h"
#include "highScores.h"
#include "texts.h"

namespace {
// Anything but AfterRound::End counts as Restart here, so a test that must tell NextLevel from
// other results calls endRound itself.
enum class Answer { Quit, Restart };

// Each test sets the outcome of a round by hand with endWith instead of playing it, runs the round
// end through finish or endRound, and then reads the screen, vorpelix.scr and vorpelix.top.
class RoundEnd : public PlatformTest {
  protected:
    Game game;

    void SetUp() override {
        PlatformTest::SetUp();
        prepareGameFolder(folder);
        startRound(game);
        game.level.levelTitle = "Testi";
    }
    // Points up to 10 are worth nothing: a worm that got through the hole adds points - 10 to its
    // running score, and a dead one adds half of that, rounded down. So 24 points are worth 14
    // alive and 7 dead.
    void endWith(Worm& w, bool dead, int points) {
        w.dead = dead;
        w.holeState = dead ? crawling : throughHole;
        w.points = std::int16_t(points);
    }
    // Runs the round end with these keys typed after it starts.
    Answer finish(const std::vector<std::string>& keys) {
        // The keys are due 50 polls from now, because keys that arrive before the results are
        // shown get dropped.
        long at = headlessPollCount() + 50;
        for (const auto& k : keys) headlessKey(k, at);
        try {
            // Only HeadlessStarved is caught, so a FileFailure passes through to the test that
            // expects it.
            return endRound(game) == AfterRound::End ? Answer::Quit : Answer::Restart;
        } catch (const HeadlessStarved& starved) {
            // The round end asked for more keys than were scripted, for instance at an unexpected
            // name prompt. That fails the test here instead of leaving the exception to end it.
            ADD_FAILURE() << starved.message;
            return Answer::Quit;
        }
    }
    // The lit pixels of text cell (row, column) in this colour.
    int litCell(int row, int column, int colour) const {
        int lit = 0;
        // Rows and columns count from 1 and a cell is 8 pixels wide and 16 high, so row 5, column
        // 23 covers x 176 to 183 and y 64 to 79.
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = (column - 1) * 8; x < column * 8; ++x) lit += pixelAt(x, y) == colour;
        return lit;
    }
    HighScoreTable table() const {
        openForReading("vorpelix.top");
        closeAllFiles();
        return loadHighScores();
    }
};

// 15 points make 100 + 5 and 10 points add nothing to 20. The table is all zeros, so either total
// would qualify, but only one ENTER is scripted: a name prompt would use it up and finish would
// report the missing answer.
TEST_F(RoundEnd, BothThroughTheHoleAddTheirScoresAndNobodyEntersTheTable) {
    folder.write("vorpelix.scr", scoreFileBytes(100, 20));
    folder.write("vorpelix.top", tableFileBytes(tableOfScores({0, 0, 0, 0, 0})));
    endWith(game.magenta, false, 15);
    endWith(game.cyan, false, 10);
    EXPECT_EQ(finish({keyEnter}), Answer::Restart);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(105, 20));
    EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes(tableOfScores({0, 0, 0, 0, 0})));
    EXPECT_GT(litCell(5, 23, 13), 0);  // " 105 ": the digits from column 22 in light magenta
    EXPECT_EQ(litCell(5, 21, 13), 0);  // the sign position is blank
    EXPECT_GT(litCell(10, 22, 11), 0); // " 20 " in light cyan
    // The head tile is 20 pixels wide and drawn with its corner at (100, 60), so the index 5 * 20
    // + 10 is its pixel at row 5, column 10.
    EXPECT_EQ(pixelAt(100 + 10, 60 + 5), game.bank[tileMagentaHeadRight].pixels[5 * 20 + 10]);
}

TEST_F(RoundEnd, ADeadWormScoresHalfAndStartsAgainFromZero) {
    folder.write("vorpelix.scr", scoreFileBytes(123, 45));
    // 7 / 2 gives 3, so the total shown and offered to the table is 126, while the file gets 0 for
    // the next round.
    endWith(game.magenta, true, 17); // 7 halved, rounded down
    // The surviving worm keeps its score: 45 + 10 = 55.
    endWith(game.cyan, false, 20);
    EXPECT_EQ(finish({"M", keyEnter, keyEnter}), Answer::Restart); // a name, then the answer
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 55));
    EXPECT_GT(litCell(5, 22, 8), 0) << "126 in dark grey";
    EXPECT_EQ(captureTile(100, 60, 119, 79).pixels, game.bank[tileDeadHead].pixels);
    EXPECT_EQ(captureTile(100, 140, 119, 159).pixels, game.bank[tileCyanHeadRight].pixels);
}

TEST_F(RoundEnd, AWormThatDiesWithoutEatingShowsItsRunningScoreUnchanged) {
    folder.write("vorpelix.scr", scoreFileBytes(123, 45));
    endWith(game.magenta, true, 10);
    endWith(game.cyan, false, 12);
    EXPECT_EQ(finish({"M", keyEnter, keyEnter}), Answer::Restart);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 47));
    // The shown number is captured first, then the same box is blackened and 123 printed there
    // again in the expected colour. Comparing the two pictures checks digits, position and colour
    // together.
    TileImage shown = captureTile(160, 64, 199, 79); // row 5, columns 21-25
    fillBox(160, 64, 199, 79, 0);
    setTextColor(8);
    moveTextCursor(5, 21);
    printNumber(123);
    EXPECT_EQ(shown.pixels, captureTile(160, 64, 199, 79).pixels) << "\" 123 \" in dark grey";
}

// Each number is written with a blank for its sign and one after it, and the second number starts
// at column 15. After the five characters of " 123 " that takes 9 spaces, after the three of " 0 "
// it takes 11.
TEST_F(RoundEnd, TheScoreFileHoldsTheExactBytes) {
    folder.write("vorpelix.scr", scoreFileBytes(0, 0));
    endWith(game.magenta, false, 133);
    endWith(game.cyan, false, 55);
    finish({keyEnter});
    EXPECT_EQ(folder.read("vorpelix.scr"), bytes({0x20, 0x31, 0x32, 0x33, 0x20}) +
                                               std::string(9, ' ') +
                                               bytes({0x20, 0x34, 0x35, 0x20, 0x0D, 0x0A}));
    folder.write("vorpelix.scr", scoreFileBytes(0, 0));
    endWith(game.magenta, true, 10);
    // 1 / 2 rounds down to 0, and a dead worm's score is written as 0 in any case.
    endWith(game.cyan, true, 11);
    finish({keyEnter});
    EXPECT_EQ(folder.read("vorpelix.scr").size(), 19u);
    EXPECT_EQ(folder.read("vorpelix.scr"), " 0 " + std::string(11, ' ') + " 0 \r\n");
}

TEST_F(RoundEnd, OnlyEnterAndEscAnswerAndEscLeavesZeroScores) {
    folder.write("vorpelix.scr", scoreFileBytes(30, 30));
    endWith(game.magenta, false, 20);
    endWith(game.cyan, false, 20);
    // Space, a letter and an arrow must be read and ignored. ESC then writes zeros, although both
    // worms had reached 40.
    EXPECT_EQ(finish({" ", "x", keyUp, keyEscape}), Answer::Quit);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 0));
    // Nothing left over proves that the ignored keys were really consumed before ESC and not still
    // waiting behind it.
    EXPECT_EQ(headlessScriptedKeysLeft() + headlessBufferedKeys(), 0);
}

TEST_F(RoundEnd, KeysStruckBeforeTheResultsAreDropped) {
    endWith(game.magenta, false, 20);
    endWith(game.cyan, false, 20);
    // These are due at the current poll, before the results appear, while the ENTER comes 50 polls
    // later. If the early keys were not dropped, the first ESC would return End.
    for (int i = 0; i < 5; ++i) headlessKey(keyEscape, headlessPollCount());
    headlessKey(keyEnter, headlessPollCount() + 50);
    EXPECT_EQ(endRound(game), AfterRound::NextLevel) << "an early ESC answered the round end";
}

TEST_F(RoundEnd, TheLevelNameIsCentredOnTheFirstRow) {
    // The columns fit 39 minus half the shown length, with a half rounded to the even column: 9
    // letters give 34.5 and so 34, 11 give 33.5 and also 34, 1 gives 38.5 and so 38. The 30
    // letters are cut to 24 first, which gives 27.
    const struct {
        std::string title;
        int column;
    } cases[] = {{"123456789", 34},
                 {"1234567890", 34},
                 {"12345678901", 34},
                 {std::string(30, 'N'), 27},
                 {"A", 38}};
    for (const auto& c : cases) {
        game.level.levelTitle = c.title;
        endWith(game.magenta, false, 10);
        endWith(game.cyan, false, 10);
        finish({keyEnter});
        EXPECT_EQ(litCell(1, c.column - 1, 15), 0) << c.title;
        EXPECT_GT(litCell(1, c.column, 15), 0) << c.title;
        // The last letter's column for the shown part: 27 + 24 - 1 = 50 for the long title, so
        // column 51 must be blank.
        int last = c.column + int(std::min<size_t>(c.title.size(), 24)) - 1;
        EXPECT_GT(litCell(1, last, 15), 0) << c.title;
        EXPECT_EQ(litCell(1, last + 1, 15), 0) << c.title << ": cut to 24 characters";
    }
}

TEST_F(RoundEnd, TheWipeBlackensThePlayfieldAndKeepsThePanels) {
    endWith(game.magenta, false, 10);
    endWith(game.cyan, false, 10);
    finish({keyEnter});
    EXPECT_EQ(pixelAt(300, 470), 0);
    EXPECT_EQ(pixelAt(558, 240), 0);
    EXPECT_EQ(pixelAt(10, 470), 13) << "the magenta swatch stays";
}

TEST_F(RoundEnd, TheWipeIsPacedByAFifthOfTheTicksWaitPerStep) {
    endWith(game.magenta, false, 10);
    endWith(game.cyan, false, 10);
    // 4504 / 5 is 900.8, a value that tells rounding down from rounding to the nearest.
    game.waitCount = 4504.0f;
    // The list of runs keeps growing, so the runs made before the round end are counted here and
    // skipped below.
    const std::size_t runsBefore = headlessCountingRuns().size();
    finish({keyEnter});
    std::vector<std::int64_t> runs(headlessCountingRuns().begin() + long(runsBefore),
                                   headlessCountingRuns().end());
    EXPECT_EQ(runs, std::vector<std::int64_t>(240, 900)) << "240 steps of floor(4504 / 5) passes";
}

// `before` holds the scores of the entries n1 to n5, all of kind 3. In `expected`, kind 1 is the
// magenta worm and kind 2 the cyan one.
struct EntryCase {
    const char* what;
    std::array<int, 5> before;
    bool magentaDead, cyanDead;
    int magentaPoints, cyanPoints;
    std::vector<std::string> names;                    // typed, in the order of the prompts
    std::vector<std::pair<int, std::string>> expected; // (kind, name) from the top
};

// The running scores start at 0, so a dead worm's total is half its points above 10: 34 gives 12,
// 26 gives 8, 110 gives 50 and 20 gives 5. A new entry goes above an equal one and pushes the
// fifth off the table.
TEST_F(RoundEnd, DeadWormsEnterTheTableAtTheirPlace) {
    const EntryCase cases[] = {
        {"equal to entry 3 goes above it",
         {50, 40, 12, 8, 4},
         true,
         false,
         34,
         10,
         {"Mato\r"},
         {{3, "n1"}, {3, "n2"}, {1, "Mato"}, {3, "n3"}, {3, "n4"}}},
        {"equal totals: magenta first, cyan above it",
         {50, 40, 12, 8, 4},
         true,
         true,
         34,
         34,
         {"Pinkki\r", "Sini\r"},
         {{3, "n1"}, {3, "n2"}, {2, "Sini"}, {1, "Pinkki"}, {3, "n3"}}},
        {"the larger total is offered first",
         {50, 40, 12, 8, 4},
         true,
         true,
         26,
         110,
         {"C\r", "M\r"},
         {{2, "C"}, {3, "n1"}, {3, "n2"}, {3, "n3"}, {1, "M"}}},
        {"a total of 0 enters beside a 0",
         {50, 40, 12, 8, 0},
         true,
         false,
         10,
         10,
         {"\r"},
         {{3, "n1"}, {3, "n2"}, {3, "n3"}, {3, "n4"}, {1, "ei kukaan"}}},
        {"too low: no prompt",
         {50, 40, 30, 20, 10},
         true,
         true,
         20,
         20,
         {},
         {{3, "n1"}, {3, "n2"}, {3, "n3"}, {3, "n4"}, {3, "n5"}}},
        {"through the hole: never offered",
         {0, 0, 0, 0, 0},
         false,
         true,
         99,
         30,
         {"Sini\r"},
         {{2, "Sini"}, {3, "n1"}, {3, "n2"}, {3, "n3"}, {3, "n4"}}},
    };
    for (const auto& c : cases) {
        folder.write("vorpelix.scr", scoreFileBytes(0, 0));
        folder.write("vorpelix.top", tableFileBytes(tableOfScores(c.before)));
        endWith(game.magenta, c.magentaDead, c.magentaPoints);
        endWith(game.cyan, c.cyanDead, c.cyanPoints);
        std::vector<std::string> keys;
        // The carriage return inside each name ends its prompt, so the names must stand in the
        // order in which the worms are offered. The ESC after them answers the round end.
        for (const auto& name : c.names)
            for (char ch : name) keys.push_back(std::string(1, ch));
        keys.push_back(keyEscape);
        EXPECT_EQ(finish(keys), Answer::Quit) << c.what;
        HighScoreTable after = loadHighScores();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(after.entries[i].kind, c.expected[i].first) << c.what << " entry " << i + 1;
            EXPECT_EQ(after.entries[i].name, c.expected[i].second) << c.what << " entry " << i + 1;
        }
    }
}

TEST_F(RoundEnd, TheTableLineHasTheExactBytes) {
    folder.write("vorpelix.top", tableFileBytes(tableOfScores({0, 0, 0, 0, 0})));
    folder.write("vorpelix.scr", scoreFileBytes(50, 0));
    endWith(game.magenta, true, 24); // 50 + 7
    endWith(game.cyan, false, 10);
    finish({keyEnter, keyEscape}); // ENTER without typing: "ei kukaan"
    std::string top = folder.read("vorpelix.top");
    // Three fields: the kind and the score each fill 14 characters, 3 + 11 and 4 + 10, and the
    // name with its line end takes 11, which makes 39.
    EXPECT_EQ(top.substr(0, 39), bytes({0x20, 0x31, 0x20}) + std::string(11, ' ') +
                                     bytes({0x20, 0x35, 0x37, 0x20}) + std::string(10, ' ') +
                                     "ei kukaan\r\n");
}

TEST_F(RoundEnd, InEnglishANameNotTypedIsStoredAsNobody) {
    texts::choose("en");
    folder.write("vorpelix.top", tableFileBytes(tableOfScores({0, 0, 0, 0, 0})));
    endWith(game.magenta, true, 24);
    endWith(game.cyan, false, 10);
    finish({keyEnter, keyEscape});
    texts::choose("");
    EXPECT_EQ(loadHighScores().entries[0].name, "nobody");
}

// A comma or a quote would split or swallow the fields of the table file when it is read back, so
// commas become spaces, and a leading quote and leading spaces go. A name with nothing left
// becomes "ei kukaan", and the length stops at 24.
TEST_F(RoundEnd, AwkwardNamesAreStoredSoTheyReadBackAsOneName) {
    const struct {
        std::string typed, stored;
    } cases[] = {{"Liisa, Ville", "Liisa  Ville"},
                 {"\"Lainaus", "Lainaus"},
                 {"   alku", "alku"},
                 {"     ", "ei kukaan"},
                 {std::string(30, 'x'), std::string(24, 'x')},
                 {"Tavallinen nimi", "Tavallinen nimi"}};
    for (const auto& c : cases) {
        folder.write("vorpelix.top", tableFileBytes(tableOfScores({5, 4, 3, 2, 1})));
        // (40 - 10) / 2 = 15 beats the top score of 5 in each case, and because both worms die
        // their running scores are 0 again for the next one.
        endWith(game.magenta, true, 40);
        endWith(game.cyan, true, 10);
        std::vector<std::string> keys;
        for (char ch : c.typed) keys.push_back(std::string(1, ch));
        keys.push_back(keyEnter); // ends the magenta worm's name; cyan's 0 is too low for the table
        keys.push_back(keyEnter);
        EXPECT_EQ(finish(keys), Answer::Restart) << c.typed;
        HighScoreTable after = loadHighScores();
        EXPECT_EQ(after.entries[0].name, c.stored) << c.typed;
        EXPECT_EQ(after.entries[0].score, 15) << c.typed;
        EXPECT_EQ(after.entries[1].name, "n1") << c.typed << ": the entries after it stay";
        EXPECT_EQ(after.entries[4].name, "n4") << c.typed;
    }
}

TEST_F(RoundEnd, AQuotedNameFromTheFileIsWrittenBackSoTheTableStaysInPlace) {
    std::string top = tableFileBytes(tableOfScores({50, 40, 30, 20, 10}));
    // The quotes keep the comma inside the name as the file is read. The comma turns into a space
    // beside the one already there, hence the two spaces expected below.
    top.replace(top.find("n2"), 2, "\"Matti, M\"");
    folder.write("vorpelix.top", top);
    endWith(game.magenta, false, 10);
    endWith(game.cyan, false, 10);
    finish({keyEnter});
    HighScoreTable after = loadHighScores();
    EXPECT_EQ(after.entries[1].name, "Matti  M");
    EXPECT_EQ(after.entries[2].name, "n3");
    EXPECT_EQ(after.entries[2].score, 30);
    // The second round end reads the file the first one wrote. If the comma had been written back
    // bare, the later entries would have shifted by now.
    finish({keyEnter}); // and again: the table stays as it is
    EXPECT_EQ(loadHighScores().entries[4].name, "n5");
}

TEST_F(RoundEnd, TheNameIsTypedBesideTheWormsTotal) {
    folder.write("vorpelix.top", tableFileBytes(tableOfScores({5, 4, 3, 2, 1})));
    endWith(game.magenta, false, 10);
    endWith(game.cyan, true, 40);
    headlessKey(keyEscape, 0); // keep the prompt on screen: read it before the name is typed
    long at = headlessPollCount() + 50;
    for (char ch : std::string("Sini\r")) headlessKey(std::string(1, ch), at);
    headlessKey(keyEscape, at);
    EXPECT_EQ(endRound(game), AfterRound::End);
    EXPECT_GT(litCell(10, 30, 15), 0) << "the typed name in white on row 10";
    EXPECT_EQ(litCell(9, 30, 11), 0) << "the prompt is gone";
    EXPECT_GT(litCell(20, 30, 7), 0) << "the new entry's name in the table";
    // The picture of entry i starts at y = 267 + 32 * i and its text stands on row 2 * i + 18, so
    // the first entry has y 299 and row 20.
    EXPECT_EQ(captureTile(100, 32 + 267, 119, 32 + 286).pixels,
              game.bank[tileCyanHeadRight].pixels);
}

TEST_F(RoundEnd, WhenOnlyTheCyanWormDiedOnlyItIsAskedForItsName) {
    folder.write("vorpelix.top", tableFileBytes(tableOfScores({5, 4, 3, 2, 1})));
    endWith(game.magenta, false, 40);
    endWith(game.cyan, true, 40);
    // No key is scripted, so the exception leaves the screen just as it was while the prompt
    // waited.
    EXPECT_THROW(endRound(game), HeadlessStarved); // stops at the prompt, waiting for the name
    EXPECT_GT(litCell(9, 30, 11), 0) << "the prompt in light cyan on row 9";
    // Rows 4 and 5 are where the magenta worm's prompt and name would stand. All 8 * 16 pixels of
    // each cell must be black, so text in any colour would be noticed.
    for (int row : {4, 5})
        for (int column = 30; column <= 69; ++column)
            EXPECT_EQ(litCell(row, column, 0), 8 * 16) << "nothing on row " << row;
}

TEST_F(RoundEnd, TheTableShowsKindsWithTheirPicturesAndColours) {
    HighScoreTable t;
    t.entries = {HighScoreEntry{1, 9, "a"}, {2, 8, "b"}, {3, 7, "c"}, {0, 6, "d"}, {7, 5, "e"}};
    showHighScores(game, t);
    EXPECT_EQ(captureTile(100, 299, 119, 318).pixels, game.bank[tileMagentaHeadRight].pixels);
    EXPECT_EQ(captureTile(100, 331, 119, 350).pixels, game.bank[tileCyanHeadRight].pixels);
    EXPECT_EQ(captureTile(100, 363, 119, 382).pixels, game.bank[tileDeadHead].pixels);
    // The fourth picture's place begins at y 395, so this point lies inside it.
    EXPECT_EQ(pixelAt(105, 400), 8) << "kind 0: no picture, only the grey frame";
    // Kinds 1 and 2 have their worm's colour. Kind 3, the 0 and the unknown 7 are all written in
    // dark grey.
    const int colours[] = {13, 11, 8, 8, 8};
    for (int i = 1; i <= 5; ++i) EXPECT_GT(litCell(2 * i + 18, 22, colours[i - 1]), 0) << i;
}

TEST_F(RoundEnd, MissingOrShortFilesEndTheGameNamingTheFile) {
    for (const char* name : {"vorpelix.scr", "vorpelix.top"}) {
        for (const std::string& content : {std::string(), std::string(" 1 \r\n")}) {
            // Both files are made afresh each time, so only the named one is short and the message
            // can be checked for its name.
            prepareGameFolder(folder);
            folder.write(name, content);
            endWith(game.magenta, false, 10);
            endWith(game.cyan, false, 10);
            try {
                finish({keyEnter});
                ADD_FAILURE() << name << " is short";
            } catch (const FileFailure& failure) {
                EXPECT_NE(failure.message.find(name), std::string::npos) << failure.message;
            }
        }
    }
}

TEST_F(RoundEnd, ARunningScoreStopsAt32767) {
    // 32760 + 20 would be 32780, past the largest signed 16-bit number, so the score must stop
    // there and not wrap to a negative one.
    folder.write("vorpelix.scr", scoreFileBytes(32760, 0));
    endWith(game.magenta, false, 30);
    endWith(game.cyan, false, 10);
    finish({keyEnter});
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(32767, 0));
}

TEST_F(RoundEnd, TheTuneIsPlayedUnlessSoundsAreOff) {
    endWith(game.magenta, false, 10);
    endWith(game.cyan, false, 10);
    finish({keyEnter});
    ASSERT_FALSE(headlessMusicTexts().empty());
    EXPECT_EQ(headlessMusicTexts().back(), "o3l64d<bgebgecgec<a>ec<af#>c<af#daf#d<b>f#d<bg>d");
    size_t before = headlessMusicTexts().size();
    // The second round end runs with sound off and must add no music text, so the count stays the
    // same.
    game.settings.soundEnabled = false;
    finish({keyEnter});
    EXPECT_EQ(headlessMusicTexts().size(), before);
}
} // namespace
