// The game keeps its pace with a busy wait of calibrated length, measured before every round.
#include "game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// Never inlined: measuring and waiting must run the very same machine code.
[[gnu::noinline]] std::int64_t countingLoop(float limit) {
    // A 64-bit counter counts every pass exactly (a float counter stops growing at 2^24, which
    // would never end a long wait). Each pass is a short chain of dependent multiplications: its
    // speed hardly changes with what the other cores and threads do, where an empty pass can run
    // at twice or half its measured speed. The empty asm keeps the optimiser from dropping it.
    const std::int64_t passes = limit >= 1 ? std::int64_t(std::floor(double(limit))) : 0;
    std::uint64_t chain = 1;
    std::int64_t counter = 1;
    for (; counter <= passes; ++counter)
        for (int link = 0; link < 4; ++link) {
            chain = chain * 3 + 1;
            asm volatile("" : "+r"(chain));
        }
    return counter - 1;
}

void calibrateSpeed(Game& game) {
    constexpr float passes = 50000;
    delaySeconds(0.1);
    // Warm up first: after the delay a processor can take a tenth of a second to reach its full
    // speed, and a measurement made before that gives ticks that are too short. These passes take
    // about that long on a machine of today.
    countingLoop(40'000'000);
    // The median of several runs: one run is easily off by half on a busy or waking machine.
    std::array<double, 15> runs{};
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
