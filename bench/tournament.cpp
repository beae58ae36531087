// How well the computer plays: many headless rounds on every shipped level with fixed seeds. Each
// level of play meets the previous computer (frozen in previous_computer.cpp), the greedy baseline
// (towards the item, checking only its very next step), a model of a beginner (beginner.cpp),
// itself, and the level below; and it plays alone, the other worm never steered. Full strength
// also meets the five levels as they were before they searched (frozen in previous_levels.cpp),
// and its search is counted: how deep it looked and how many positions it weighed a decision. Every
// level and seed is played twice, the first player once on each worm. Rounds run in parallel in
// worker processes (the headless backend is one per process); the figures do not depend on how
// many. Circling: a round counts when, since the last meal of either worm, food could be had in 3
// 000 ticks. Food can be had when a worm still on its way (steered, alive, out of the hole) has a
// way to it over free cells and living worms' bodies (which move on), gets to the item before it
// rots at that worm's pace, and finds beyond the food, its body laid along the last of the way,
// more cells than its length (food at the end of a dead end shorter than the worm is no meal but a
// death); looked at every 10 ticks, a look standing for the ticks until the next.
//   tournament [levels folder] [seeds per level] [workers] [only matches whose name holds this]
//   (defaults: the source tree's levels/, 40, the number of processors, all matches)
#include "beginner.h"
#include "computer.h"
#include "game.h"
#include "headless.h"
#include "headless_round.h"
#include "previous_computer.h"
#include "previous_levels.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
enum class Kind { Computer, Previous, PreviousLevels, Baseline, Beginner, Nobody };

struct Player {
    Kind kind;
    int level = 0; // of the computer
    std::string name() const {
        switch (kind) {
        case Kind::Computer:
            return "level " + std::to_string(level);
        case Kind::Previous:
            return "previous computer";
        case Kind::PreviousLevels:
            return "previous level 5";
        case Kind::Beginner:
            return "beginner";
        case Kind::Baseline:
            return "greedy baseline";
        case Kind::Nobody:
            return "nobody";
        }
        return "";
    }
};

struct Match {
    Player first, second;
    std::string name() const {
        return second.kind == Kind::Nobody ? first.name() + " alone"
                                           : first.name() + " against " + second.name();
    }
};

constexpr long tickLimit = 200'000; // a round still going after this many ticks is cut off
// Ticks without either worm eating, in which food could be had, that count as circling.
constexpr long hungerLimit = 3'000;
constexpr long reachCheckTicks = 10; // how often it looks whether food can be had

// One round's outcome; `first` is the match's first player, `second` the other.
struct WormOutcome {
    int result = 0, eaten = 0;
    bool dead = false, throughHole = false, diedBeforeHole = false;
};
struct RoundOutcome {
    int match = 0;
    long ticks = 0;
    bool cutOff = false;
    bool circled = false; // hungerLimit ticks without a meal, with food to be had in them
    long longestHunger = 0, longestHungerWithFood = 0;
    WormOutcome first, second;
    // The search of the computer at full strength, of both worms it steers in the round
    long decisions = 0, depths = 0, positions = 0;
    int deepest = 0, mostPositions = 0;
};

// What a player that is not the computer of the game remembers in a round.
struct Memory {
    PreviousLevelsMind previousLevels;
    BeginnerMind beginner;
};

const int directions[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

void pressKey(const Worm& w, int dx, int dy) {
    const PlayerKeys& k = traitsOf(w).keys;
    const std::string keys[4] = {k.up, k.left, k.right, k.down};
    for (int i = 0; i < 4; ++i)
        if (directions[i][0] == dx && directions[i][1] == dy)
            headlessKey(keys[i], headlessPollCount());
}

// The baseline player: towards the item, and only the very next step is checked.
void pressBaselineKey(const Game& game, const Worm& w) {
    int best = -1, bestDistance = 1 << 20;
    for (int i = 0; i < 4; ++i) {
        if (directions[i][0] == -w.dx && directions[i][1] == -w.dy && (w.dx || w.dy)) continue;
        int x = w.headX + directions[i][0], y = w.headY + directions[i][1];
        if (killsOnEntry(game.playfield, x, y)) continue;
        int distance = std::abs(x - game.item.currentItemX) + std::abs(y - game.item.currentItemY);
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    if (best >= 0) pressKey(w, directions[best][0], directions[best][1]);
}

// Players that steer through the keyboard watch every tick and press their key before the tick
// in which they step.
void pressKeys(const Game& game, const Player& player, const Worm& w, const Worm& other,
               Memory& memory) {
    if (player.kind == Kind::PreviousLevels) previousLevelsWatch(game, w, memory.previousLevels);
    if (player.kind == Kind::Beginner) beginnerWatch(game, w, memory.beginner);
    if (!decidesThisTick(w)) return;
    PreviousDirection d;
    if (player.kind == Kind::Baseline) pressBaselineKey(game, w);
    if (player.kind == Kind::Previous)
        d = previousComputerDirection(game.playfield, w, other, game.item);
    if (player.kind == Kind::PreviousLevels)
        d = previousLevelsDirection(game, w, memory.previousLevels);
    if (player.kind == Kind::Beginner) d = beginnerDirection(game, w, memory.beginner);
    if (d.dx || d.dy) pressKey(w, d.dx, d.dy);
}

// The search of the computer's decision in this tick, if it made one at full strength.
void countSearch(const Game& game, const Worm& w, bool decided, RoundOutcome& outcome) {
    const ComputerMind& mind = &w == &game.magenta ? game.magentaMind : game.cyanMind;
    if (!decided || !steeredByComputer(game, w) || mind.level != fullStrength) return;
    ++outcome.decisions, outcome.depths += mind.searchDepth,
        outcome.positions += mind.searchPositions;
    outcome.deepest = std::max(outcome.deepest, int(mind.searchDepth));
    outcome.mostPositions = std::max(outcome.mostPositions, int(mind.searchPositions));
}

// Cells a head may cross on its way: free ones, food, and living worms' bodies, which move on.
bool passable(const Game& game, int c) {
    std::int16_t code = game.playfield.cells[size_t(c)];
    bool living =
        (code == MagentaWorm && !game.magenta.dead) || (code == CyanWorm && !game.cyan.dead);
    return code == Empty || isFood(code) || living;
}

// The cells a worm can go on to from a food it reached by the way `from` (each cell's cell
// before, -1 at the head), its body laid along the last of that way; true when they are more than
// its length, so that eating there is no death.
bool roomBeyond(const Game& game, int food, const std::vector<int>& from, int length) {
    std::vector<bool> taken(fieldSize * fieldSize, false);
    taken[size_t(food)] = true;
    int laid = 0;
    for (int c = from[size_t(food)]; c >= 0 && laid < length; c = from[size_t(c)], ++laid)
        taken[size_t(c)] = true;
    std::vector<int> queue{food};
    for (size_t i = 0; i < queue.size() && int(queue.size()) <= length + 1; ++i) {
        int x = queue[i] % fieldSize, y = queue[i] / fieldSize;
        for (const auto& d : directions) {
            int nx = x + d[0], ny = y + d[1], n = ny * fieldSize + nx;
            if (!inField(nx, ny) || taken[size_t(n)] || !passable(game, n)) continue;
            taken[size_t(n)] = true;
            queue.push_back(n);
        }
    }
    return int(queue.size()) > length + 1;
}

// Can a worm still on its way have any food: reach the level's food, or the item before it rots
// at the worm's pace, by a shortest way, and find room beyond it to go on?
bool foodWithinReach(const Game& game) {
    for (const Worm* w : {&game.magenta, &game.cyan}) {
        // A worm never steered (alone, the other one) is not on its way.
        if (w->dead || w->holeState != crawling || (w->dx == 0 && w->dy == 0)) continue;
        int head = w->headY * fieldSize + w->headX;
        std::vector<int> queue{head};
        std::vector<int> steps(fieldSize * fieldSize, -1), from(fieldSize * fieldSize, -1);
        steps[size_t(head)] = 0;
        int item =
            game.item.present ? game.item.currentItemY * fieldSize + game.item.currentItemX : -1;
        for (size_t i = 0; i < queue.size(); ++i) {
            int c = queue[i], x = c % fieldSize, y = c / fieldSize;
            bool inTime = c != item || steps[size_t(c)] * nextStepTicks(*w) < game.item.itemTimer;
            if (c != head && isFood(game.playfield.cells[size_t(c)]) && inTime &&
                roomBeyond(game, c, from, bodyLength(*w)))
                return true;
            for (const auto& d : directions) {
                int nx = x + d[0], ny = y + d[1], n = ny * fieldSize + nx;
                if (!inField(nx, ny) || steps[size_t(n)] >= 0 || !passable(game, n)) continue;
                steps[size_t(n)] = steps[size_t(c)] + 1, from[size_t(n)] = c;
                queue.push_back(n);
            }
        }
    }
    return false;
}

WormOutcome outcomeOf(const Worm& w, bool diedBeforeHole) {
    return {roundScore(w), roundPoints(w), w.dead, w.holeState == throughHole, diedBeforeHole};
}

void setUpPlayer(Game& game, const Player& player, bool magenta) {
    bool computer = player.kind == Kind::Computer;
    (magenta ? game.settings.computerMagenta : game.settings.computerCyan) = computer;
    (magenta ? game.magentaMind : game.cyanMind).level = std::int16_t(player.level);
}

// One round on `rows` with `seed`, the match's first player on the magenta worm (which steps
// first in every tick) or on the cyan one.
RoundOutcome playOneRound(const Match& match, const std::array<std::string, fieldSize>& rows,
                          double seed, bool firstIsMagenta) {
    Game game;
    game.settings.speedPercent = 500; // as with /N:500; the ticks themselves do not depend on it
    setUpPlayer(game, match.first, firstIsMagenta);
    setUpPlayer(game, match.second, !firstIsMagenta);
    startHeadlessRound(game, rows, seed);
    Worm& first = firstIsMagenta ? game.magenta : game.cyan;
    Worm& second = firstIsMagenta ? game.cyan : game.magenta;
    bool alone = match.second.kind == Kind::Nobody;
    bool holeSeen = false, firstBeforeHole = false, secondBeforeHole = false;
    RoundOutcome outcome;
    long ticks = 0, lastMeal = 0, hungerWithFood = 0;
    bool foodNow = false;
    int meals = game.magenta.points + game.cyan.points;
    Memory memories[2] = {{{}, beginnerMind(std::uint32_t(seed * 7919) + 1)},
                          {{}, beginnerMind(std::uint32_t(seed * 7919) + 2)}};
    for (; ticks < tickLimit && !(wormOut(first) && (alone || wormOut(second))); ++ticks) {
        pressKeys(game, match.first, first, second, memories[0]);
        pressKeys(game, match.second, second, first, memories[1]);
        bool decides[2] = {decidesThisTick(game.magenta), decidesThisTick(game.cyan)};
        playTick(game);
        countSearch(game, game.magenta, decides[0], outcome);
        countSearch(game, game.cyan, decides[1], outcome);
        holeSeen = holeSeen ||
                   isHole(cellAt(game.playfield, game.item.currentItemX, game.item.currentItemY)) ||
                   game.magenta.holeState || game.cyan.holeState;
        // A worm that dies in the tick in which the hole comes has seen it come.
        firstBeforeHole = firstBeforeHole || (first.dead && !holeSeen);
        secondBeforeHole = secondBeforeHole || (second.dead && !holeSeen);
        bool meal = game.magenta.points + game.cyan.points != meals;
        if (meal) meals = game.magenta.points + game.cyan.points, lastMeal = ticks;
        outcome.longestHunger = std::max(outcome.longestHunger, ticks - lastMeal);
        // Only the ticks in which food could be had count: a worm shut in where none is, or
        // with the only item out of its reach, cannot eat. A look stands for the ticks until
        // the next one.
        if (ticks % reachCheckTicks == 0) foodNow = foodWithinReach(game);
        hungerWithFood = meal ? 0 : hungerWithFood + foodNow;
        outcome.longestHungerWithFood = std::max(outcome.longestHungerWithFood, hungerWithFood);
        if (hungerWithFood >= hungerLimit) outcome.circled = true;
    }
    outcome.ticks = ticks;
    outcome.cutOff = ticks == tickLimit;
    outcome.first = outcomeOf(first, firstBeforeHole);
    outcome.second = outcomeOf(second, secondBeforeHole);
    return outcome;
}

struct Side {
    long wins = 0, eaten = 0, deaths = 0, deathsBeforeHole = 0, throughHole = 0;
    void count(const WormOutcome& w, bool won) {
        wins += won, eaten += w.eaten, deaths += w.dead;
        deathsBeforeHole += w.diedBeforeHole, throughHole += w.throughHole;
    }
};

double share(long part, long whole) {
    return whole ? 100.0 * double(part) / double(whole) : 0.0;
}

void reportSide(const std::string& who, const Side& s, long rounds, long decided, bool alone) {
    std::printf("  %-18s", who.c_str());
    if (!alone) std::printf(" won %5.1f %% of decided rounds,", share(s.wins, decided));
    std::printf(" ate %5.1f a round, through the hole in %5.1f %% of rounds, died in %5.1f %% "
                "of rounds (%5.1f %% of its deaths before the hole came)\n",
                double(s.eaten) / double(std::max(1L, rounds)), share(s.throughHole, rounds),
                share(s.deaths, rounds), share(s.deathsBeforeHole, s.deaths));
}

void report(const Match& match, const std::vector<RoundOutcome>& outcomes, int index) {
    Side first, second;
    long rounds = 0, draws = 0, ticks = 0, cutOff = 0, circled = 0, longestHunger = 0,
         longestHungerWithFood = 0, decisions = 0, depths = 0, positions = 0;
    int deepest = 0, mostPositions = 0;
    bool alone = match.second.kind == Kind::Nobody;
    for (const RoundOutcome& o : outcomes) {
        if (o.match != index) continue;
        ++rounds, ticks += o.ticks, cutOff += o.cutOff, circled += o.circled;
        longestHunger = std::max(longestHunger, o.longestHunger);
        longestHungerWithFood = std::max(longestHungerWithFood, o.longestHungerWithFood);
        decisions += o.decisions, depths += o.depths, positions += o.positions;
        deepest = std::max(deepest, o.deepest),
        mostPositions = std::max(mostPositions, o.mostPositions);
        bool draw = o.first.result == o.second.result;
        draws += !alone && draw;
        first.count(o.first, !draw && o.first.result > o.second.result);
        second.count(o.second, !draw && o.second.result > o.first.result);
    }
    if (!rounds) return;
    std::printf("%s: %ld rounds, mean length %.0f ticks, %ld cut off", match.name().c_str(), rounds,
                double(ticks) / double(rounds), cutOff);
    if (!alone) std::printf(", %ld draws, %ld decided", draws, rounds - draws);
    std::printf("\n");
    reportSide(match.first.name(), first, rounds, rounds - draws, alone);
    if (!alone) reportSide(match.second.name(), second, rounds, rounds - draws, false);
    std::printf("  rounds with %ld ticks without a meal in which food could be had: %ld of %ld; "
                "longest time without a meal %ld ticks, %ld of them with food to be had\n",
                hungerLimit, circled, rounds, longestHunger, longestHungerWithFood);
    if (decisions)
        std::printf("  the search at full strength: %.1f decisions deep on average, %d at most; "
                    "%.0f positions weighed a decision on average, %d at most\n",
                    double(depths) / double(decisions), deepest,
                    double(positions) / double(decisions), mostPositions);
}

std::vector<Match> allMatches() {
    std::vector<Match> matches;
    for (int level = fullStrength; level >= gentlestLevel; --level) {
        Player computer{Kind::Computer, level};
        if (level == fullStrength) matches.push_back({computer, {Kind::PreviousLevels}});
        for (Player opponent : {Player{Kind::Previous}, Player{Kind::Baseline},
                                Player{Kind::Beginner}, computer, Player{Kind::Nobody}})
            matches.push_back({computer, opponent});
        if (level > gentlestLevel) matches.push_back({computer, {Kind::Computer, level - 1}});
    }
    matches.push_back({{Kind::Beginner}, {Kind::Nobody}});
    return matches;
}

struct Job {
    int match;
    size_t level;
    int seed;
    bool firstIsMagenta;
};
} // namespace

int main(int argc, char** argv) {
    std::filesystem::path levels = argc > 1 ? argv[1] : VORPELIX_SOURCE_DIR "/levels";
    int seeds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    int workers = argc > 3 ? std::max(1, std::atoi(argv[3]))
                           : int(std::max(1u, std::thread::hardware_concurrency()));
    std::string only = argc > 4 ? argv[4] : "";
    platformStart(1, argv, "tournament");
    std::vector<LevelFile> files = shippedLevels(levels.c_str());
    std::vector<Match> matches = allMatches();
    std::vector<Job> jobs;
    for (int m = 0; m < int(matches.size()); ++m) {
        if (matches[size_t(m)].name().find(only) == std::string::npos) continue;
        for (size_t l = 0; l < files.size(); ++l)
            for (int s = 1; s <= seeds; ++s)
                for (bool firstIsMagenta : {true, false}) jobs.push_back({m, l, s, firstIsMagenta});
    }
    // Each worker plays every workers-th round into a file of its own, read when all are done.
    std::fflush(stdout);
    std::vector<FILE*> results;
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        results.push_back(std::tmpfile());
        pid_t child = fork();
        if (child == 0) {
            for (size_t j = size_t(w); j < jobs.size(); j += size_t(workers)) {
                const Job& job = jobs[j];
                RoundOutcome o =
                    playOneRound(matches[size_t(job.match)], files[job.level].levelRows,
                                 1000.0 + job.seed, job.firstIsMagenta);
                o.match = job.match;
                std::fwrite(&o, sizeof o, 1, results.back());
            }
            std::fflush(results.back());
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) waitpid(child, nullptr, 0);
    std::vector<RoundOutcome> outcomes;
    for (FILE* f : results) {
        std::rewind(f);
        RoundOutcome o;
        while (std::fread(&o, sizeof o, 1, f) == 1) outcomes.push_back(o);
    }
    std::printf("%zu levels, %d seeds each, each player once on either worm; %zu rounds in %d "
                "workers; a dead worm's result is half its round's points\n",
                files.size(), seeds, outcomes.size(), workers);
    for (int m = 0; m < int(matches.size()); ++m) report(matches[size_t(m)], outcomes, m);
    return platformFinish(ProgramExit{0, ""});
}
