// The game keeps its pace with a busy wait of calibrated length, measured before every round.
#include "game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// Never inlined: measuring and waiting run the very same machine code.
[[gnu::noinline]] std::int64_t countingLoop(float limit) {
    // A 64-bit counter counts every pass exactly (a float counter stops growing at 2^24, which
    // would never end a long wait). The host paces the passes, so that the measured time per
    // pass still holds when the processor runs faster or slower later in the round.
    const std::int64_t passes = limit >= 1 ? std::int64_t(std::floor(double(limit))) : 0;
    beginCountingPasses();
    std::int64_t counter = 1;
    for (; counter <= passes; ++counter) countingPass();
    return counter - 1;
}

void calibrateSpeed(Game& game) {
    constexpr float passes = 50000;
    delaySeconds(0.1);
    countingLoop(passes); // warm up first
    // The median of several runs: one run is easily off by half on a busy or waking machine.
    std::array<double, 7> runs{};
    for (double& run : runs) {
        microTimerStart();
        countingLoop(passes);
        run = microTimerRead();
    }
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    double elapsed = runs[runs.size() / 2];
    float tickMicroseconds = 9000.0f / (float(game.settings.speedPercent) / 100.0f);
    game.waitCount = tickMicroseconds * passes / float(std::max(elapsed, 0.001));
}

void paceWait(const Game& game) {
    countingLoop(game.waitCount);
}
