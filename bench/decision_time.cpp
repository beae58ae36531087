// The time of one decision of the computer player, measured on every decision of a long run of
// headless rounds with both worms steered by the computer at full strength: the shipped levels,
// and crowded random levels (a third of the cells wall or poop), each kind on its own. The worst
// decision must take at most a third of a tick at the speed played (a tick is 9 ms at 100 %), so
// that the game keeps its pace: the rounds are played at 20, 100 and 500 %, a third of the ticks
// each. The search weighs a fixed number of positions, never the clock, so the speed changes no
// decision; it only sets the tick that the time is measured against.
// Each decision is timed five times; the fastest run is its time, the first run is shown too.
//   decision_time [ticks]      (default 2 000 000)
#include "computer.h"
#include "game.h"
#include "headless.h"
#include "headless_round.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

std::array<std::string, fieldSize> crowdedLevel(std::mt19937& chance) {
    const char cells[] = "......#%&";
    std::array<std::string, fieldSize> rows;
    for (auto& row : rows) {
        row.assign(fieldSize, '.');
        for (char& c : row) c = cells[chance() % (sizeof cells - 1)];
    }
    return rows;
}

// Plays one round, timing every decision before the tick makes it; returns the ticks played.
constexpr int repeats = 5;

long timeRound(const std::array<std::string, fieldSize>& rows, double seed, int speed,
               long tickLimit, std::vector<double>& micros, std::vector<double>& raw) {
    Game game;
    game.settings.speedPercent = std::int16_t(speed);
    game.settings.computerMagenta = game.settings.computerCyan = true;
    startHeadlessRound(game, rows, seed);
    long ticks = 0;
    for (; ticks < tickLimit && !roundOver(game); ++ticks) {
        for (const Worm* w : {&game.magenta, &game.cyan}) {
            if (!decidesThisTick(*w)) continue;
            // The fastest of a few runs of the same decision: the machine's own interruptions
            // (other processes, the scheduler) are not the decision's time.
            double fastest = 1e9, first = 0;
            for (int run = 0; run < repeats; ++run) {
                ComputerMind mind = mindOf(game, *w); // each run from the same memory
                auto start = Clock::now();
                Direction d = computerDirection(game, *w, mind);
                double took =
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count();
                asm volatile("" : : "r"(d.dx), "r"(d.dy));
                fastest = std::min(fastest, took);
                if (run == 0) first = took;
            }
            micros.push_back(fastest);
            raw.push_back(first);
        }
        playTick(game);
    }
    return ticks;
}
} // namespace

int main(int argc, char** argv) {
    long ticks = argc > 1 ? std::max(3000L, std::atol(argv[1])) : 2'000'000;
    platformStart(1, argv, "decision_time");
    std::vector<std::array<std::string, fieldSize>> levels;
    for (const LevelFile& level : shippedLevels(VORPELIX_SOURCE_DIR "/levels"))
        levels.push_back(level.levelRows);
    std::mt19937 chance(4321);
    std::printf("%ld ticks, the computer at full strength on both worms; decision time in "
                "microseconds\n",
                ticks);
    std::printf("  %-44s %7s %7s %7s %7s  %s\n", "", "median", "p99", "p99.99", "worst",
                "a third of a tick");
    int rounds = 0;
    for (int speed : {20, 100, 500}) {
        // Times of decisions on the shipped levels [0] and on the crowded ones [1].
        std::vector<double> micros[2], raw[2];
        long played = 0;
        while (played < ticks / 3) {
            bool crowded = rounds % 2 == 1;
            auto rows = crowded ? crowdedLevel(chance) : levels[size_t(rounds / 2) % levels.size()];
            played += timeRound(rows, 500.0 + rounds, speed, ticks / 3 - played, micros[crowded],
                                raw[crowded]);
            ++rounds;
        }
        double third = 9000.0 / (speed / 100.0) / 3.0;
        for (int crowded : {1, 0})
            for (auto* times : {&micros[crowded], &raw[crowded]}) {
                if (times->empty()) continue;
                std::sort(times->begin(), times->end());
                auto at = [&](double p) { return (*times)[size_t(p * double(times->size() - 1))]; };
                std::string what = std::to_string(speed) + " %, ";
                what += crowded ? "crowded, " : "shipped, ";
                what += times == &micros[crowded] ? "fastest of 5 runs" : "first run only";
                what += " (" + std::to_string(times->size()) + ")";
                std::printf("  %-44s %7.2f %7.2f %7.2f %7.2f  %.0f: %s\n", what.c_str(), at(0.5),
                            at(0.99), at(0.9999), times->back(), third,
                            times->back() <= third ? "within" : "over");
            }
    }
    return platformFinish(ProgramExit{0, ""});
}
