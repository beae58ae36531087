// The game keeps its pace with a busy wait of calibrated length, measured before every round.
#include "game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void countingLoop(float limit) {
    // A 64-bit counter counts every pass exactly (a float counter stops growing at 2^24, which
    // would never end a long wait), and the empty asm keeps the optimiser from dropping the loop.
    const std::int64_t passes = limit >= 1 ? std::int64_t(std::floor(double(limit))) : 0;
    for (std::int64_t counter = 1; counter <= passes; ++counter) asm volatile("" : "+r"(counter));
}

void calibrateSpeed(Game& game) {
    constexpr float passes = 50000;
    delaySeconds(0.1);
    countingLoop(passes); // warm the cache and the clock up first
    // The fastest of several runs: one run is easily off by half on a busy or waking machine.
    double elapsed = 0;
    for (int run = 0; run < 7; ++run) {
        microTimerStart();
        countingLoop(passes);
        double measured = microTimerRead();
        elapsed = run == 0 ? measured : std::min(elapsed, measured);
    }
    float tickMicroseconds = 9000.0f / (float(game.settings.speedPercent) / 100.0f);
    game.waitCount = tickMicroseconds * passes / float(std::max(elapsed, 0.001));
}

void paceWait(const Game& game) { countingLoop(game.waitCount); }
