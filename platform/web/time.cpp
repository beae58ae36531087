// Delays, the clocks and the pace of the counting passes.
//
// The passes are paced on a timeline: a run of passes ends at a deadline of its start plus
// 200 ns a pass, and a run that follows another at once starts where the last one's deadline
// was, not when its own call came. The page wakes for the pace at most once a display frame
// (page.js), however many ticks are due, and the runs due by then follow at once: the picture
// cannot change more often. A wait that ends late is made up by the next ones: a tick may start
// up to a frame late, but the ticks never drift from the timeline. Nothing spins
// (bench/web_pacing.js and bench/web_cpu.js measure both).
#include "webhost.h"

#include "../core/host.h"
#include "platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

namespace {
constexpr double passMilliseconds = countingPassNanoseconds / 1e6;
// A run that starts later than this after the last one's deadline (the tab was in the
// background, the page was busy) starts from now instead of catching up a burst of ticks.
constexpr double catchUpLimit = 50;

struct Pacing {
    bool chained = false; // the last run's deadline is where the next run starts
    double lastDeadline = 0;
    std::int64_t passes = 0; // of the last run
    double lateness = 0;     // how late the page woke up after the last run's deadline
    double stopwatchStart = 0;
};
Pacing pacing;

// The page sleeps by timers until the deadline; for the pace, at most once a display frame
// (page.js).
EM_ASYNC_JS(void, yieldUntil, (double deadline, bool byFrame),
            { await Module.host.sleepUntil(deadline, byFrame); });

EM_JS(double, timeOfDaySeconds, (), {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
           now.getMilliseconds() / 1000;
});
// Whether a run starting now follows the last one on its timeline.
bool chainHolds(double now) {
    return pacing.chained && now - pacing.lastDeadline < catchUpLimit;
}

// For the page's pacing figures: when each run started, and how many passes the one before had.
EM_JS(void, recordRunStart, (double at, double passesBefore),
      { Module.host.runStarted(at, passesBefore); });
} // namespace

double webhost::nowMilliseconds() {
    return emscripten_get_now();
}

void webhost::sleepUntil(double deadline, bool byFrame) {
    while (nowMilliseconds() < deadline) yieldUntil(deadline, byFrame);
}

void webhost::breakPacing() {
    pacing.chained = false;
}

void countingPasses(std::int64_t passes) {
    if (passes <= 0) return;
    double now = webhost::nowMilliseconds();
    recordRunStart(now, double(pacing.passes));
    double start = chainHolds(now) ? pacing.lastDeadline : now;
    pacing.lastDeadline = start + double(std::min(passes, countingPassLimit)) * passMilliseconds;
    pacing.passes = passes;
    pacing.chained = true;
    webhost::sleepUntil(pacing.lastDeadline, true);
    pacing.lateness = webhost::nowMilliseconds() - pacing.lastDeadline;
}

namespace {
// The stopwatch leaves out the lateness of the last wake-up, which the next run makes up: so the
// calibration measures a run of passes as long as the waits turn out on average.
double stopwatchNow() {
    double now = webhost::nowMilliseconds();
    return chainHolds(now) ? now - pacing.lateness : now;
}
} // namespace

void delaySeconds(double seconds) {
    if (!(seconds > 0)) seconds = 0;      // also NaN
    seconds = std::min(seconds, 86400.0); // as on the desktop
    webhost::breakPacing();
    webhost::sleepUntil(webhost::nowMilliseconds() + seconds * 1000);
}

double timerSeconds() {
    return timeOfDaySeconds();
}

// A run of passes that follows the start at once counts from the stopwatch's start, so that the
// page's coarse clock does not put a step of its own between the two.
void microTimerStart() {
    pacing.stopwatchStart = stopwatchNow();
    pacing.chained = true;
    pacing.lastDeadline = pacing.stopwatchStart;
    pacing.lateness = 0;
}

double microTimerRead() {
    return (stopwatchNow() - pacing.stopwatchStart) * 1000;
}
