// How much time the platform adds to a tick of the game: a loop that pastes a few tiles, polls
// the keyboard four times and busy-waits 9 ms, against the same loop with the busy wait alone.
// It runs the SDL backend for real, window and all; bench/run-under-xvfb.sh gives it a display.
//   platform_overhead [runs] [ticks]      (default: 5 runs of 1000 ticks)
#include "platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto tick = std::chrono::milliseconds(9);

struct Place {
    int x, y;
};
// Where the tiles go: spread over the screen, as the worms' cells of a tick would be.
constexpr Place places[] = {{80, 0}, {100, 200}, {300, 240}, {540, 460}, {200, 100}, {400, 300}};

double seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

void busyWait(Clock::duration span) {
    auto end = Clock::now() + span;
    while (Clock::now() < end) {}
}

std::vector<TileImage> makeTiles() {
    std::vector<TileImage> tiles;
    for (int i = 0; i < 4; ++i) {
        fillBox(0, 0, 19, 19, 1 + i);
        drawBox(0, 0, 19, 19, 15);
        drawLine(0, 0, 19, 19, 14 - i);
        tiles.push_back(captureTile(0, 0, 19, 19));
    }
    clearScreen();
    return tiles;
}

void platformWork(int tickNumber, const std::vector<TileImage>& tiles) {
    for (std::size_t p = 0; p < std::size(places); ++p)
        pasteTile(places[p].x, places[p].y, tiles[(tickNumber + p) % tiles.size()]);
    for (int k = 0; k < 4; ++k) pollKey();
}

// The loop's length; without tiles it runs the busy wait alone.
double loopSeconds(int ticks, const std::vector<TileImage>* tiles) {
    auto start = Clock::now();
    for (int t = 0; t < ticks; ++t) {
        if (tiles) platformWork(t, *tiles);
        busyWait(tick);
    }
    return seconds(Clock::now() - start);
}

// The platform's work alone, for comparison: microseconds per tick.
double workMicroseconds(const std::vector<TileImage>& tiles) {
    constexpr int ticks = 20000;
    auto start = Clock::now();
    for (int t = 0; t < ticks; ++t) platformWork(t, tiles);
    return seconds(Clock::now() - start) * 1e6 / ticks;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void run(int runs, int ticks) {
    setGraphicsMode();
    std::vector<TileImage> tiles = makeTiles();
    std::vector<double> percents;
    for (int r = 0; r < runs; ++r) { // alternating, so that a slow phase of the machine hits both
        double alone = loopSeconds(ticks, nullptr);
        double withPlatform = loopSeconds(ticks, &tiles);
        percents.push_back((withPlatform - alone) / alone * 100);
        std::printf("run %d: busy wait alone %.4f s, with the platform %.4f s: %+.3f %%\n", r + 1,
                    alone, withPlatform, percents.back());
        std::fflush(stdout);
    }
    double result = median(percents);
    std::printf("platform calls alone: %.2f us per tick\n", workMicroseconds(tiles));
    std::printf("platform overhead per 9 ms tick: %.2f %% (median of %d runs of %d ticks; "
                "range %.2f to %.2f %%; goal under 2 %%: %s)\n",
                result, runs, ticks, *std::min_element(percents.begin(), percents.end()),
                *std::max_element(percents.begin(), percents.end()),
                result < 2 ? "met" : "NOT met");
}
} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    int ticks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    platformStart(argc, argv, "platform_overhead");
    return runProgram([&] { run(runs, ticks); });
}
