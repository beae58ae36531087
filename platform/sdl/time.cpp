// Delays, the runs of counting passes that pace the game, the clock and the micro timer.
#include "sdlhost.h"

#include "../core/host.h"
#include "platform.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {
using sdlhost::Clock;
using std::chrono::microseconds;

Clock::time_point stopwatchStart = Clock::now();

constexpr auto passLength = std::chrono::nanoseconds(countingPassNanoseconds);

// A sleep ends a little after its deadline, by a delay that depends on the system and its load.
// The run of passes sleeps until a margin before its end and spins the rest; the margin follows
// the recent delays, so that nearly every run still ends on time while spinning as little as the
// system allows.
struct Pacer {
    std::array<Clock::duration, 32> delays; // of the last wake-ups, oldest overwritten first
    std::size_t next = 0;
    Clock::duration margin = microseconds(200);
    bool preciseTimer = false;
    Pacer() { delays.fill(margin); } // careful until real wake-ups are known
};
Pacer pacer;

void learnDelay(Clock::duration delay) {
    pacer.delays[pacer.next] = delay;
    pacer.next = (pacer.next + 1) % pacer.delays.size();
    auto sorted = pacer.delays;
    auto ninetieth = sorted.begin() + sorted.size() * 9 / 10;
    std::nth_element(sorted.begin(), ninetieth, sorted.end());
    pacer.margin = std::clamp<Clock::duration>(*ninetieth + microseconds(10), microseconds(20),
                                               microseconds(500));
}

void usePreciseTimer() {
    if (pacer.preciseTimer) return;
    pacer.preciseTimer = true;
#ifdef __linux__
    prctl(PR_SET_TIMERSLACK, 1UL); // Linux otherwise lets a sleep run 50 us long
#endif
}

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
} // namespace

void countingPasses(std::int64_t passes) {
    if (passes <= 0) return;
    usePreciseTimer();
    auto deadline = Clock::now() + std::min(passes, countingPassLimit) * passLength;
    auto wakeUp = deadline - pacer.margin;
    if (Clock::now() < wakeUp) {
        sdlhost::waitUntil(wakeUp); // also ends the program at once when the window closes
        learnDelay(std::max(Clock::now() - wakeUp, Clock::duration::zero()));
    }
    while (Clock::now() < deadline) spinPause();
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
