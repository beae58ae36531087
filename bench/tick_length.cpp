// The real length of a game tick: the round loop's work and its calibrated wait, on the SDL
// backend, at 20 %, 100 % and 500 % speed, with and without another process keeping a core busy.
// Each figure is the tick's length over its nominal 9000 / (speed / 100) microseconds.
//   tick_length [ticks per measurement]     (default 600; run under a display: run-under-xvfb.sh)
#include "game.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// A second process that spins until it is stopped.
pid_t startLoad() {
    pid_t child = fork();
    if (child == 0) {
        for (unsigned long spin = 0;; ++spin) asm volatile("" : "+r"(spin));
    }
    return child;
}

void stopLoad(pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Plays `ticks` ticks of a round on an open level (no sound: every tick waits) and returns each
// tick's length over its nominal length.
std::vector<double> measure(int speed, int ticks) {
    Game game;
    fillSoundEffects(game);
    fillPaceTable(game);
    game.settings.speedPercent = std::int16_t(speed);
    game.settings.soundEnabled = false;
    prepareScreen();
    buildTileBank(game.bank, gameTiles());
    clearScreen();
    drawFrame();
    std::array<std::string, levelSize> rows;
    rows.fill(std::string(levelSize, '.'));
    parseLevel(game, rows);
    calibrateSpeed(game);
    resetPalette();
    startWorms(game);
    double nominal = 9000.0 / (speed / 100.0);
    if (std::getenv("TICK_DEBUG")) {
        auto s = Clock::now();
        paceWait(game);
        std::printf("waitCount %.0f, one wait %.1f us\n", game.waitCount,
                    std::chrono::duration<double, std::micro>(Clock::now() - s).count());
    }
    std::vector<double> ratios;
    for (int i = 0; i < ticks; ++i) {
        auto start = Clock::now();
        playTick(game);
        double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        ratios.push_back(micros / nominal);
    }
    return ratios;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}
} // namespace

int main(int argc, char** argv) {
    int ticks = argc > 1 ? std::max(50, std::atoi(argv[1])) : 600;
    platformStart(1, argv, "tick_length");
    std::printf("%-7s %-6s %8s %8s %8s\n", "speed", "load", "median", "p10", "p90");
    for (bool loaded : {false, true})
        for (int speed : {20, 100, 500}) {
            pid_t load = loaded ? startLoad() : 0;
            std::vector<double> ratios = measure(speed, speed == 20 ? ticks / 4 : ticks);
            if (loaded) stopLoad(load);
            std::printf("%5d %%  %-6s %8.4f %8.4f %8.4f\n", speed, loaded ? "busy" : "idle",
                        percentile(ratios, 0.5), percentile(ratios, 0.1), percentile(ratios, 0.9));
        }
    return platformFinish(ProgramExit{0, ""});
}
