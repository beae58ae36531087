// Keyboard buffer, line input and the speaker's music language on the headless backend.
#include "support.h"

#include "music.h"
#include "sounds.h"

#include <cmath>

namespace {
using Keys = PlatformTest;

TEST_F(Keys, ABufferOf32KeysDropsWhatArrivesWhenFull) {
    // The second argument is the poll at which a key arrives, so the first five polls find nothing
    // and the sixth meets all forty keys at once.
    for (int i = 0; i < 40; ++i) headlessKey(std::string(1, char('A' + i % 26)), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pollKey(), "");
    std::string got;
    for (std::string k = pollKey(); !k.empty(); k = pollKey()) got += k;
    // The eight latest keys are the ones lost. Had the buffer pushed out its oldest instead, the
    // text would begin with I, the letter of i = 8.
    EXPECT_EQ(got.size(), 32u);
    EXPECT_EQ(got.substr(0, 3), "ABC");
}

TEST_F(Keys, WaitKeysSplitsAnArrowIntoCharacterZeroAndItsScanCode) {
    headlessKey(keyLeft);
    headlessKey("x");
    // The arrow is one scripted key but two characters to waitKeys(), so its second half has to be
    // kept for the next call, ahead of the x queued behind it.
    EXPECT_EQ(waitKeys(1), std::string(1, '\0'));
    EXPECT_EQ(waitKeys(1), "K");
    EXPECT_EQ(waitKeys(1), "x");
}

TEST_F(Keys, WaitingForAKeyThatNeverComesFailsInsteadOfHanging) {
    EXPECT_THROW(waitKeys(1), HeadlessStarved);
}

TEST_F(Keys, LineInputEchoesAndBackspaceRemovesFromLineAndScreen) {
    setGraphicsMode();
    setTextColor(15);
    moveTextCursor(5, 30);
    headlessType("Mx");
    headlessKey(keyBackspace);
    headlessKey(keyLeft); // keys without a character are not part of a line
    headlessType("a\x84\r");
    EXPECT_EQ(readKeyboardLine(), "Ma\x84");
    // Counts the pixels of colour 15 in one character cell of text row 5. Cells are 8 by 16 pixels
    // and numbered from 1, so the row covers y = 64 to 79 and column 30 covers x = 232 to 239.
    auto litIn = [](int column) {
        int lit = 0;
        for (int y = 64; y < 80; ++y)
            for (int x = (column - 1) * 8; x < column * 8; ++x) lit += pixelAt(x, y) == 15;
        return lit;
    };
    EXPECT_GT(litIn(30), 0);
    EXPECT_GT(litIn(32), 0);
    EXPECT_EQ(litIn(33), 0); // nothing left where "x" was echoed and then removed... then ä
}

TEST_F(Keys, ALineStopsTakingCharactersAtTheEndOfItsRowSoNothingScrolls) {
    setGraphicsMode();
    setTextColor(15);
    moveTextCursor(1, 1);
    printText("tulokset"); // what a scroll would push away
    moveTextCursor(textRows - 1, 30);
    long poll = 0; // one key at a time, as a flood that the buffer keeps up with
    for (int i = 0; i < 5000; ++i) headlessKey("a", poll++);
    // The backspace takes the full line from 51 characters to 50, the b fills it again, and the c
    // finds no room and is dropped.
    for (const std::string& key : {keyBackspace, std::string("b"), std::string("c"), keyEnter})
        headlessKey(key, poll++);
    // Columns 30 to 80 hold 51 characters; the last one typed in the full row is replaced.
    EXPECT_EQ(readKeyboardLine(), std::string(50, 'a') + "b");
    int litInFirstRow = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) litInFirstRow += pixelAt(x, y) == 15;
    EXPECT_GT(litInFirstRow, 0) << "the screen scrolled";
}

TEST_F(Keys, BackspaceOnAnEmptyLineDoesNothing) {
    setGraphicsMode();
    headlessKey(keyBackspace);
    headlessType("ok\r");
    EXPECT_EQ(readKeyboardLine("? "), "ok");
}

struct MusicCase {
    std::string text;
    int notes;
    int rests;
    double milliseconds;
};

class Music : public PlatformTest {
  protected:
    std::vector<HeadlessNote> play(const std::string& text) {
        // The backend's list of notes grows through the whole test, so its size before the call
        // marks where this text's notes begin.
        size_t before = headlessNotes().size();
        playMusic(text);
        return {headlessNotes().begin() + long(before), headlessNotes().end()};
    }
};

TEST_F(Music, TheGamesTextsLastAsLongAsTheirNotesSay) {
    const MusicCase cases[] = {
        {soundEffectText(soundFood1), 3, 0, 44.1},
        {soundEffectText(soundPoop), 9, 2, 205.9},
        {soundEffectText(soundItemBlinks), 2, 0, 58.8},
        {soundEffectText(soundHoleAppears), 14, 13, 397.1},
        {soundEffectText(soundHoleBlinks), 4, 0, 352.9},
        {soundEffectText(soundHoleDropsPoop), 5, 0, 73.5},
        {roundEndTune, 29, 0, 426.5},
    };
    // What a text sets stays in force for the texts after it, so this one has to be played before
    // the cases.
    playMusic(setUpMusic);
    EXPECT_TRUE(headlessNotes().empty()); // the set-up text plays nothing
    for (const auto& c : cases) {
        auto notes = play(c.text);
        int sounding = 0, rests = 0;
        double total = 0;
        for (const auto& n : notes) (n.frequency > 0 ? sounding : rests) += 1, total += n.seconds;
        EXPECT_EQ(sounding, c.notes) << c.text;
        EXPECT_EQ(rests, c.rests) << c.text;
        EXPECT_NEAR(total * 1000, c.milliseconds, 0.1) << c.text;
    }
    EXPECT_EQ(headlessClock(), 0.0) << "background music never holds the program up";
}

TEST_F(Music, PitchesAreEqualTemperedFromA440InOctaveThree) {
    // In order: a and c in octave 3, c in octave 2, a and c# in octave 4, then d-, the same pitch
    // as c#. The octave signs then step down to 3 for one c and up two to 5 for the last.
    auto notes = play("t120l4o3ao3co2co4ac#d-<c>>c");
    ASSERT_EQ(notes.size(), 8u);
    const double expected[] = {440, 261.63, 130.81, 880, 554.37, 554.37, 261.63, 1046.5};
    for (size_t i = 0; i < notes.size(); ++i) EXPECT_NEAR(notes[i].frequency, expected[i], 0.01);
    EXPECT_NEAR(notes[0].seconds, 0.5, 1e-9); // a quarter at tempo 120
}

TEST_F(Music, LengthsDotsAndLetterCaseFollowTheLanguage) {
    // At tempo 60 a quarter lasts one second: the eighth set by L8 gives 0.5, the dot makes 1.0
    // into 1.5, and the half-note pause is a note of frequency 0 lasting 2 seconds.
    auto notes = play("T60L8C C4 C4. P2 O2 E16");
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_NEAR(notes[0].seconds, 0.5, 1e-9);
    EXPECT_NEAR(notes[1].seconds, 1.0, 1e-9);
    EXPECT_NEAR(notes[2].seconds, 1.5, 1e-9);
    EXPECT_EQ(notes[3].frequency, 0.0);
    EXPECT_NEAR(notes[3].seconds, 2.0, 1e-9);
    EXPECT_NEAR(notes[4].frequency, 164.81, 0.01);
}

TEST_F(Music, BackgroundNotesQueueBehindThoseStillSounding) {
    playMusic("mbt255");
    auto first = play("l8cc");
    auto second = play("l8d");
    EXPECT_NEAR(second[0].start, first[1].start + first[1].seconds, 1e-9);
}

TEST_F(Music, ForegroundMusicReturnsWhenItHasSounded) {
    playMusic("mft120l4cd");
    EXPECT_NEAR(headlessClock(), 1.0, 1e-9);
}

TEST(MusicParser, ArticulationSetsHowMuchOfANoteSounds) {
    // The same settings go through all the calls, so t120 still holds for the second and third: a
    // note of 0.5 seconds sounds for 0.4375, 0.5 and 0.375 of a second.
    music::Settings settings;
    auto normal = music::parse("t120c", settings);
    auto legato = music::parse("mlc", settings);
    auto staccato = music::parse("msc", settings);
    EXPECT_NEAR(normal[0].soundSeconds, 0.5 * 7 / 8, 1e-9);
    EXPECT_NEAR(legato[0].soundSeconds, 0.5, 1e-9);
    EXPECT_NEAR(staccato[0].soundSeconds, 0.5 * 3 / 4, 1e-9);
    EXPECT_TRUE(music::parse("xyz! 99", settings).empty()); // nothing playable, nothing played
}
} // namespace
