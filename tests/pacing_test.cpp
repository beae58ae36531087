// The calibrated pacing wait.
#include "game_support.h"

#include <chrono>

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
    EXPECT_FLOAT_EQ(waitCountFor(100, 100), base * 2) << "a machine twice as fast counts twice as far";
    EXPECT_NEAR(headlessClock(), 0.1, 1e-9) << "the measurement starts after a tenth of a second";
}

TEST(Pacing, TheCountingLoopMakesFloorOfItsLimitInPasses) {
    using Clock = std::chrono::steady_clock;
    auto time = [](float limit) {
        auto start = Clock::now();
        countingLoop(limit);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    EXPECT_LT(time(0.99f), 0.001) << "below 1: no pass at all";
    EXPECT_LT(time(-5.0f), 0.001);
    // A limit beyond 2^24 ends: every pass is counted exactly (a float counter would stick).
    EXPECT_LT(time(20'000'000.0f), 5.0);
}
} // namespace
