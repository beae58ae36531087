// The calibrated pacing wait.
#include "game_support.h"

namespace {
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
    EXPECT_FLOAT_EQ(base, 9000.0f * 50000 / 200);
    EXPECT_FLOAT_EQ(waitCountFor(200, 200), base / 2);
    EXPECT_FLOAT_EQ(waitCountFor(500, 200), base / 5);
    EXPECT_FLOAT_EQ(waitCountFor(20, 200), base * 5);
    EXPECT_FLOAT_EQ(waitCountFor(100, 100), base * 2)
        << "a machine twice as fast counts twice as far";
    EXPECT_NEAR(headlessClock(), 0.1, 1e-9) << "the measurement starts after a tenth of a second";
}

TEST(Pacing, TheCountingLoopMakesFloorOfItsLimitInPasses) {
    EXPECT_EQ(countingLoop(0.99f), 0);
    EXPECT_EQ(countingLoop(-5.0f), 0);
    EXPECT_EQ(countingLoop(1.0f), 1);
    EXPECT_EQ(countingLoop(5.7f), 5);
    // Past 2^24 every pass still counts (a float counter would stop growing there and never end).
    EXPECT_EQ(countingLoop(20'000'000.0f), 20'000'000);
}
} // namespace
