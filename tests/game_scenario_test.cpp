// Whole games through the real start-up and round loop, as a player would play them.
#include "game_support.h"
#include "highScores.h"

namespace {
constexpr long later = 1'000'000; // keys scheduled for after the round, taken by a waiting call

// Both worms crawl off the playfield in the same tick; then ENTER, a second title and ESC.
void scriptBothDieThenQuit() {
    headlessKey("x", 0);     // ends the title picture
    headlessKey("w", 0);     // magenta up from (3, 3): off the top in its 4th step
    headlessKey(keyDown, 0); // cyan down from (20, 20): off the bottom in its 4th step
    headlessKey(keyEnter, later);
    headlessKey(" ", later); // the second title picture
    headlessKey(keyEscape, later);
}

using Scenario = PlatformTest;

TEST_F(Scenario, BothWormsDieAtOnceTheGameRestartsWithTheTitleAndEscEndsIt) {
    prepareGameFolder(folder);
    headlessReset();
    scriptBothDieThenQuit();
    EXPECT_EQ(runGameToExit(), 0);
    EXPECT_EQ(headlessScriptedKeysLeft(), 0);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 0));
    EXPECT_EQ(folder.read("vorpelix.top"), tableFileBytes(tableOfScores({50, 40, 30, 20, 10})));
    // Two title build-ups, two calibrations and the pause before the results.
    EXPECT_NEAR(headlessClock(), 2 * 1.6 + 2 * 0.1 + 1.5, 1e-6);
    const std::vector<std::string> expected = {setUpMusic, soundEffectText(soundPoop), roundEndTune,
                                               setUpMusic};
    EXPECT_EQ(headlessMusicTexts(), expected) << "one death effect for two deaths in one tick";
}

TEST_F(Scenario, TheSpeakerPlaysTheDeathEffectThenTheTune) {
    prepareGameFolder(folder);
    headlessReset();
    scriptBothDieThenQuit();
    runGameToExit();
    const auto& notes = headlessNotes();
    ASSERT_EQ(notes.size(), 11u + 29u);
    const double deathHz[] = {65.41, 73.42, 69.30, 51.91, 49.00, 36.71, 34.65, 0, 32.70, 0, 34.65};
    for (int i = 0; i < 11; ++i) {
        EXPECT_NEAR(notes[i].frequency, deathHz[i], 0.01) << i;
        EXPECT_NEAR(notes[i].seconds, i == 7 ? 0.0588 : 0.0147, 0.0001) << i;
    }
    EXPECT_NEAR(notes[11].frequency, 293.66, 0.01); // the tune starts on d in octave 3
    EXPECT_GE(notes[11].start, notes[10].start + notes[10].seconds - 1e-9) << "queued behind";
    double tune = 0;
    for (size_t i = 11; i < notes.size(); ++i) tune += notes[i].seconds;
    EXPECT_NEAR(tune, 0.4265, 0.0005);
}

TEST_F(Scenario, WithSoundsOffNothingIsPlayedButTheSetUp) {
    prepareGameFolder(folder);
    headlessReset(startWith({"/A"}));
    scriptBothDieThenQuit();
    EXPECT_EQ(runGameToExit(), 0);
    EXPECT_EQ(headlessMusicTexts(), (std::vector<std::string>{"mbmlt255", "mbmlt255"}));
    EXPECT_TRUE(headlessNotes().empty());
}

TEST_F(Scenario, SurvivorsCarryTheirScoresAndSkipTheTitle) {
    prepareGameFolder(folder, 8, 3);
    Game first;
    startRound(first);
    first.magenta.holeState = throughHole; // through the hole with 15 points of this round
    first.magenta.points = 25;
    first.cyan.dead = true;
    headlessKey(keyEnter, headlessPollCount() + 50);
    ASSERT_EQ(endRound(first), AfterRound::NextLevel);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(8 + 15, 0)) << "the dead worm's is 0";
    // The next start: no title picture, so the first keys steer. Both worms die with nothing
    // eaten; the magenta worm's total is what it carried, and it enters the table with it.
    headlessReset();
    headlessKey("w", 0);
    headlessKey(keyDown, 0);
    headlessType("M\r", later);
    headlessKey(keyEscape, later);
    EXPECT_EQ(runGameToExit(), 0);
    EXPECT_NEAR(headlessClock(), 0.1 + 1.5, 1e-9) << "no title picture: calibration and pause";
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 0));
    HighScoreTable table = loadHighScores();
    EXPECT_EQ(table.entries[3].score, 23);
    EXPECT_EQ(table.entries[3].name, "M");
    EXPECT_EQ(table.entries[3].kind, 1);
    EXPECT_EQ(table.entries[4].score, 20) << "the cyan worm's 0 found no place";
}

TEST_F(Scenario, EnterDuringPlayDoesNothing) {
    prepareGameFolder(folder, 1, 1);
    headlessReset();
    headlessKey(keyEnter, 0);
    headlessKey(keyEnter, 40);
    headlessKey(keyEscape, 400);
    EXPECT_EQ(runGameToExit(), 0);
    EXPECT_EQ(headlessPollCount(), 401);
}
} // namespace
