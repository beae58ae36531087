// Delays, the clock and the micro timer.
#include "sdlhost.h"

#include "platform.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {
sdlhost::Clock::time_point stopwatchStart = sdlhost::Clock::now();
sdlhost::Clock::time_point passDeadline{};
constexpr auto passLength = std::chrono::nanoseconds(200);
} // namespace

void beginCountingPasses() {
    passDeadline = sdlhost::Clock::now();
}

void countingPass() {
    // Deadlines follow each other, so a pass delayed by the system is made up by the next ones
    // and the wait as a whole keeps its length.
    passDeadline += passLength;
    while (sdlhost::Clock::now() < passDeadline) {}
}

void delaySeconds(double seconds) {
    if (!(seconds > 0)) seconds = 0;      // also NaN
    seconds = std::min(seconds, 86400.0); // keeps the deadline far from overflow
    auto span = std::chrono::duration<double>(seconds);
    sdlhost::waitUntil(sdlhost::Clock::now() +
                       std::chrono::duration_cast<sdlhost::Clock::duration>(span));
}

double timerSeconds() {
    auto now = std::chrono::system_clock::now();
    std::time_t whole = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&whole, &local);
    double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(whole)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

void microTimerStart() {
    stopwatchStart = sdlhost::Clock::now();
}

double microTimerRead() {
    return std::chrono::duration<double, std::micro>(sdlhost::Clock::now() - stopwatchStart)
        .count();
}
