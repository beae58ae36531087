// The samples the SDL backend's speaker plays: pitch, level, fades, queueing and its cap.
#include "squarewave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
using music::Note;
using squarewave::rampSamples;
using squarewave::sampleRate;

const double fullLevel = squarewave::level * 32767;

// Rendering moves the voice on, so a second call continues where the first one stopped.
std::vector<std::int16_t> render(squarewave::Voice& voice, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    voice.render(samples.data(), count);
    return samples;
}

int peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int highest = 0;
    for (std::size_t i = from; i < to; ++i) highest = std::max(highest, std::abs(int(s[i])));
    return highest;
}

// A period crosses upwards once. Zero counts as not negative, so the run -5, 0, 5 gives one
// crossing and silence gives none.
int risingZeroCrossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i) count += s[i - 1] < 0 && s[i] >= 0;
    return count;
}

TEST(SquareWave, A440HzNoteHas440PeriodsASecondAtAFifthOfFullScale) {
    squarewave::Voice voice;
    voice.queue({Note{440, 1.0, 1.0}});
    auto s = render(voice, sampleRate);
    EXPECT_NEAR(risingZeroCrossings(s, 0, s.size()), 440, 1);
    EXPECT_NEAR(peak(s, 0, s.size()), fullLevel, 0.02 * fullLevel);
}

TEST(SquareWave, SoundFadesInAndOutInsteadOfJumping) {
    squarewave::Voice voice;
    voice.queue({Note{440, 0.1, 0.05}});
    auto s = render(voice, sampleRate / 10);
    const int soundEnd = sampleRate / 20;
    for (int i = 0; i < rampSamples; ++i) {
        // By sample i the fade has made i + 1 of its rampSamples steps; the extra 1 allows for
        // rounding.
        EXPECT_LE(std::abs(s[i]), fullLevel * (i + 1) / rampSamples + 1) << "sample " << i;
        // The fade out comes after the sounding time and takes its ramp from the silent part of
        // the note: 0.05 s at 48000 samples a second puts its start at sample 2400.
        double fadeOut = fullLevel * (rampSamples - 1 - i) / rampSamples + 1;
        EXPECT_LE(std::abs(s[soundEnd + i]), fadeOut) << "sample " << soundEnd + i;
    }
    for (std::size_t i = soundEnd + rampSamples; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
}

TEST(SquareWave, LegatoNotesChangePitchWithoutADipInLevel) {
    squarewave::Voice voice;
    voice.queue({Note{440, 0.1, 0.1}, Note{660, 0.1, 0.1}});
    auto s = render(voice, sampleRate / 5);
    const int change = sampleRate / 10;
    int quiet = 0; // only the wave's own edges pass through the middle
    // These 200 samples hold about two periods, so a handful of steep edges; a fade between the
    // notes would add many more quiet samples.
    for (int i = change - 100; i < change + 100; ++i) quiet += std::abs(s[i]) < fullLevel / 2;
    EXPECT_LT(quiet, 12);
    EXPECT_NEAR(risingZeroCrossings(s, change, 2 * change), 66, 1);
}

TEST(SquareWave, ARestIsSilentAndTheNextNoteSoundsAfterIt) {
    squarewave::Voice voice;
    voice.queue({Note{0, 0.05, 0}, Note{440, 0.05, 0.05}});
    auto s = render(voice, sampleRate / 10);
    const int noteStart = sampleRate / 20;
    for (int i = 0; i < noteStart; ++i) ASSERT_EQ(s[i], 0) << i;
    EXPECT_GT(peak(s, noteStart, noteStart + 3), 0);
    EXPECT_NEAR(peak(s, noteStart + rampSamples, s.size()), fullLevel, 0.02 * fullLevel);
}

TEST(SquareWave, NotesQueueBehindThoseStillSoundingOrStartAtOnceWhenIdle) {
    squarewave::Voice voice;
    // The result is where the queued music ends, in samples since the voice began: 0.25 s at 48000
    // a second is 12000.
    EXPECT_EQ(voice.queue({Note{440, 0.25, 0.25}}), 12000);
    render(voice, 6000);
    EXPECT_EQ(voice.queue({Note{523, 0.25, 0.25}}), 24000);
    auto s = render(voice, 24000); // samples 6000 to 30000
    EXPECT_GT(peak(s, 17000, 18000), 0);
    EXPECT_EQ(peak(s, 18000 + rampSamples, s.size()), 0);
    // The music ended at 24000 but 30000 samples are out, so the note starts there: 30000 + 4800.
    EXPECT_EQ(voice.queue({Note{440, 0.1, 0.1}}), 34800);
    EXPECT_GT(peak(render(voice, 3), 0, 3), 0);
}

TEST(SquareWave, TheQueueHoldsAtMostThirtySecondsOfMusic) {
    squarewave::Voice voice;
    std::vector<Note> minute(60, Note{440, 1.0, 1.0});
    EXPECT_EQ(voice.queue(minute), 30 * sampleRate);
    render(voice, 10 * sampleRate);
    // The cap counts from the sample now due: after 10 s, 20 s are still queued, so 10 s of the
    // new minute fit and the end moves to 40 s.
    EXPECT_EQ(voice.queue(minute), 40 * sampleRate);
}
} // namespace
