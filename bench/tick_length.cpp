// The real length of a game tick and the processor time that play costs: 10 s of play on the SDL
// backend at 20 %, 100 % and 500 % speed, with and without another process keeping a core busy.
// Each tick's length is given over its nominal 9000 / (speed / 100) microseconds; the processor
// figure is the process's CPU time (all its threads) over the wall time of the ticks.
//   tick_length [seconds of play per measurement]   (default 10; run under a display:
//   run-under-xvfb.sh)
#include "game.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fresh round on an open level, prepared as the game prepares it.
void startRound(Game& game, int speed) {
    game = Game{};
    game.settings.speedPercent = std::int16_t(speed);
    game.settings.soundEnabled = false;
    game.level.levelRows.fill(std::string(fieldSize, '.'));
    prepareRound(game);
    game.magenta.dx = 1;
    game.cyan.dx = -1, game.cyan.facing = facingLeft;
}

bool safeCell(const Game& game, int x, int y) {
    return !killsOnEntry(game.playfield, x, y);
}

// Keeps a worm crawling as a player would: straight on while it can, else a turn to a free cell.
void autopilot(const Game& game, Worm& w) {
    if (w.dead || w.holeState != crawling) return;
    const int turns[3][2] = {{w.dx, w.dy}, {-w.dy, w.dx}, {w.dy, -w.dx}};
    for (const auto& d : turns)
        if (safeCell(game, w.headX + d[0], w.headY + d[1])) {
            w.dx = std::int16_t(d[0]), w.dy = std::int16_t(d[1]);
            if (w.dx != 0) w.facing = w.dx < 0 ? facingLeft : facingRight;
            return;
        }
}

struct Figures {
    std::vector<double> ratios; // each tick's length over its nominal length
    double cpuShare = 0;        // process CPU time over wall time, during the ticks
};

// Plays for `seconds` (no sound: every tick waits), a new round whenever both worms are out.
Figures measure(int speed, double seconds) {
    const double nominal = 9000.0 / (speed / 100.0);
    Figures figures;
    Game game;
    double cpu = 0, wall = 0;
    while (wall < seconds) {
        startRound(game, speed);
        auto roundStart = Clock::now();
        double cpuStart = processCpuSeconds();
        while (!roundOver(game) && secondsSince(roundStart) + wall < seconds) {
            autopilot(game, game.magenta);
            autopilot(game, game.cyan);
            auto start = Clock::now();
            playTick(game);
            figures.ratios.push_back(secondsSince(start) * 1e6 / nominal);
        }
        cpu += processCpuSeconds() - cpuStart;
        wall += secondsSince(roundStart);
    }
    figures.cpuShare = cpu / wall;
    return figures;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}
} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10;
    platformStart(1, argv, "tick_length");
    // A folder of its own with running scores other than 0 and 0: the rounds start without the
    // title picture.
    std::string folder = (std::filesystem::temp_directory_path() / "tick_length-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    std::filesystem::current_path(folder);
    writeRunningScores(1, 1);
    std::printf("%-7s %-6s %8s %8s %8s %8s %9s\n", "speed", "load", "ticks", "median", "p10", "p90",
                "cpu");
    for (bool loaded : {false, true})
        for (int speed : {20, 100, 500}) {
            pid_t load = loaded ? startLoad() : 0;
            Figures f = measure(speed, seconds);
            if (loaded) stopLoad(load);
            std::printf("%5d %%  %-6s %8zu %8.4f %8.4f %8.4f %7.2f %%\n", speed,
                        loaded ? "busy" : "idle", f.ratios.size(), percentile(f.ratios, 0.5),
                        percentile(f.ratios, 0.1), percentile(f.ratios, 0.9), f.cpuShare * 100);
            std::fflush(stdout);
        }
    std::filesystem::remove_all(folder);
    return platformFinish(ProgramExit{0, ""});
}
