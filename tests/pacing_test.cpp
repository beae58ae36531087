// The calibrated pacing wait.
#include "game_support.h"

namespace {
// Runs only the calibration, on a freshly reset host whose timer reports measuredMicroseconds, and
// returns the wait count it leaves in the game. The reset makes the calls independent of one
// another.
float waitCountFor(int speed, double measuredMicroseconds) {
    headlessReset();
    headlessSetMicroTimerReading(measuredMicroseconds);
    Game game;
    game.settings.speedPercent = std::int16_t(speed);
    calibrateSpeed(game);
    return game.waitCount;
}

TEST(Pacing, TheWaitFollowsTheSpeedAndTheMachine) {
    const float base = waitCountFor(100, 200);
    // 50 000 passes in 200 microseconds are 250 passes a microsecond; times 9000 that gives 2 250
    // 000. Speed 200 halves it to 1 125 000 and speed 20 makes it 11 250 000.
    EXPECT_FLOAT_EQ(base, 9000.0f * 50000 / 200);
    EXPECT_FLOAT_EQ(waitCountFor(200, 200), base / 2);
    EXPECT_FLOAT_EQ(waitCountFor(500, 200), base / 5);
    EXPECT_FLOAT_EQ(waitCountFor(20, 200), base * 5);
    EXPECT_FLOAT_EQ(waitCountFor(100, 100), base * 2)
        << "a machine twice as fast counts twice as far";
    // Each waitCountFor resets the host, so the clock and the runs read here belong to the last
    // call only.
    EXPECT_NEAR(headlessClock(), 0.1, 1e-9) << "the measurement starts after a tenth of a second";
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(headlessCountingRuns().empty());
    for (std::int64_t run : headlessCountingRuns())
        EXPECT_EQ(run, 50000) << "the calibration measures runs of 50 000 passes, as waits use";
}

TEST(Pacing, TheCountingLoopMakesFloorOfItsLimitInPasses) {
    headlessReset();
    EXPECT_EQ(countingLoop(0.99f), 0);
    EXPECT_EQ(countingLoop(-5.0f), 0);
    EXPECT_EQ(countingLoop(1.0f), 1);
    EXPECT_EQ(countingLoop(5.7f), 5);
    // Past 2^24 every pass still counts (a float counter would stop growing there and never end).
    EXPECT_EQ(countingLoop(20'000'000.0f), 20'000'000);
    // A limit below one makes no pass but still logs a run, hence the two zeros at the front.
    EXPECT_EQ(headlessCountingRuns(), (std::vector<std::int64_t>{0, 0, 1, 5, 20'000'000}))
        << "each loop is one run of the host's counting passes";
}

struct TickCase {
    const char* what;
    bool soundEnabled;
    bool eats; // the magenta worm steps onto food in the tick, which asks for a sound
    bool waits;
};

TEST(Pacing, ATickWaitsItsWholePassesUnlessItStartsASound) {
    const TickCase cases[] = {
        {"a quiet tick", true, false, true},
        {"a tick that starts a sound", true, true, false},
        {"with /A every tick waits", false, true, true},
        {"a quiet tick with /A", false, false, true},
    };
    for (const TickCase& c : cases) {
        headlessReset();
        Game game;
        startRound(game, levelRows({{4, 3, '1'}}));
        game.settings.soundEnabled = c.soundEnabled;
        // The fraction tells whole passes from rounding: 1234.9 must give 1234, not 1235.
        game.waitCount = 1234.9f;
        if (c.eats) headlessKey("d", tickPoll(0));
        // Only the runs after this point belong to the tick, whatever starting the round has
        // logged.
        const std::size_t runsBefore = headlessCountingRuns().size();
        playTick(game);
        // Confirms that the key really led to food, or that no food was eaten, before the wait is
        // judged.
        EXPECT_EQ(game.magenta.points > 10, c.eats) << c.what;
        std::vector<std::int64_t> runs(headlessCountingRuns().begin() + long(runsBefore),
                                       headlessCountingRuns().end());
        EXPECT_EQ(runs, c.waits ? std::vector<std::int64_t>{1234} : std::vector<std::int64_t>{})
            << c.what;
    }
}
} // namespace
