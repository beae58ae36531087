// The game keeps its pace with a wait of calibrated length, measured before every round.
#include "game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The passes of one run go to the host at once, which gives each the same fixed time; so the
// measured run and the waits take the same time per pass.
std::int64_t countingLoop(float limit) {
    // A 64-bit count holds every pass exactly (a float counter stops growing at 2^24, which
    // would never end a long wait).
    const std::int64_t passes = limit >= 1 ? std::int64_t(std::floor(double(limit))) : 0;
    countingPasses(passes);
    return passes;
}

void calibrateSpeed(Game& game) {
    constexpr float passes = 50000;
    delaySeconds(0.1);
    // One run is enough: the host gives every pass the same time, so a run is not thrown off by
    // a busy or waking machine.
    microTimerStart();
    countingLoop(passes);
    double elapsed = microTimerRead();
    float tickMicroseconds = 9000.0f / (float(game.settings.speedPercent) / 100.0f);
    game.waitCount = tickMicroseconds * passes / float(std::max(elapsed, 0.001));
}

void paceWait(const Game& game) {
    countingLoop(game.waitCount);
}
