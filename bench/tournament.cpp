// How well the computer plays: many headless rounds on every shipped level with fixed seeds, for
// three pairings - the computer against itself, against a plain baseline that steps towards the
// item and only avoids dying on its very next step, and alone (the other worm never steered).
// Each level and seed is played twice, the computer once on each worm.
//   tournament [levels folder] [seeds per level]      (defaults: the source tree's levels/, 40)
#include "computer.h"
#include "game.h"
#include "headless.h"
#include "headless_round.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
enum class Pairing { ComputerAgainstComputer, ComputerAgainstBaseline, ComputerAlone };

constexpr long tickLimit = 200'000; // a round still going after this many ticks is cut off

struct WormTally {
    long rounds = 0, wins = 0, eaten = 0, deathsBeforeHole = 0, throughHole = 0;
};

struct Tally {
    WormTally computer, opponent;
    long rounds = 0, ticks = 0, cutOff = 0, draws = 0;
};

// The baseline player: towards the item, and only the very next step is checked.
void pressBaselineKey(const Game& game, const Worm& w) {
    if (!decidesThisTick(w)) return;
    const int dirs[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    const PlayerKeys& k = traitsOf(w).keys;
    const std::string keys[4] = {k.up, k.left, k.right, k.down};
    int best = -1, bestDistance = 1 << 20;
    for (int i = 0; i < 4; ++i) {
        if (dirs[i][0] == -w.dx && dirs[i][1] == -w.dy && (w.dx || w.dy)) continue;
        int x = w.headX + dirs[i][0], y = w.headY + dirs[i][1];
        if (killsOnEntry(game.playfield, x, y)) continue;
        int distance = std::abs(x - game.item.currentItemX) + std::abs(y - game.item.currentItemY);
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    if (best < 0) return;
    headlessKey(keys[best], headlessPollCount());
}

void count(WormTally& t, const Worm& w, bool diedBeforeHole, bool won) {
    ++t.rounds;
    t.wins += won;
    t.eaten += roundPoints(w);
    t.deathsBeforeHole += diedBeforeHole;
    t.throughHole += w.holeState == throughHole;
}

// One round on `level` with `seed`. `computerMagenta` puts the (first) computer on the magenta
// worm, which moves first in every tick, or on the cyan one; the opponent takes the other.
void playRound(Tally& tally, const LevelFile& level, double seed, Pairing pairing,
               bool computerMagenta) {
    Game game;
    bool both = pairing == Pairing::ComputerAgainstComputer;
    game.settings.computerMagenta = computerMagenta || both;
    game.settings.computerCyan = !computerMagenta || both;
    startHeadlessRound(game, level.levelRows, seed);
    Worm& mine = computerMagenta ? game.magenta : game.cyan;
    Worm& theirs = computerMagenta ? game.cyan : game.magenta;
    bool alone = pairing == Pairing::ComputerAlone;
    bool holeSeen = false, mineBeforeHole = false, theirsBeforeHole = false;
    long ticks = 0;
    for (; ticks < tickLimit && !(wormOut(mine) && (alone || wormOut(theirs))); ++ticks) {
        if (pairing == Pairing::ComputerAgainstBaseline) pressBaselineKey(game, theirs);
        playTick(game);
        holeSeen = holeSeen ||
                   isHole(cellAt(game.playfield, game.item.currentItemX, game.item.currentItemY)) ||
                   game.magenta.holeState || game.cyan.holeState;
        // A worm that dies in the tick in which the hole comes has seen it come.
        mineBeforeHole = mineBeforeHole || (mine.dead && !holeSeen);
        theirsBeforeHole = theirsBeforeHole || (theirs.dead && !holeSeen);
    }
    ++tally.rounds;
    tally.ticks += ticks;
    tally.cutOff += ticks == tickLimit;
    int myResult = roundScore(mine), theirResult = roundScore(theirs);
    tally.draws += !alone && myResult == theirResult;
    count(tally.computer, mine, mineBeforeHole, myResult > theirResult);
    if (!alone) count(tally.opponent, theirs, theirsBeforeHole, theirResult > myResult);
}

// Rounds won: the higher result at the round end (a dead worm's round score halved).
void report(const char* who, const WormTally& t, bool alone) {
    double n = double(std::max(1L, t.rounds));
    std::printf("  %-20s", who);
    if (!alone) std::printf(" won %5.1f %%", 100.0 * double(t.wins) / n);
    std::printf("  eaten %5.1f  died before the hole %5.1f %%  through the hole %5.1f %%\n",
                double(t.eaten) / n, 100.0 * double(t.deathsBeforeHole) / n,
                100.0 * double(t.throughHole) / n);
}
} // namespace

int main(int argc, char** argv) {
    std::filesystem::path levels = argc > 1 ? argv[1] : VORPELIX_SOURCE_DIR "/levels";
    int seeds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    platformStart(1, argv, "tournament");
    std::vector<LevelFile> files = shippedLevels(levels.c_str());
    const struct {
        Pairing pairing;
        const char* name;
        const char* opponent;
    } pairings[] = {
        {Pairing::ComputerAgainstComputer, "computer against computer", "other computer"},
        {Pairing::ComputerAgainstBaseline, "computer against baseline", "baseline"},
        {Pairing::ComputerAlone, "computer alone", ""}};
    std::printf("%zu levels, %d seeds each, the computer on either worm\n", files.size(), seeds);
    for (const auto& p : pairings) {
        Tally tally;
        for (const LevelFile& level : files)
            for (int s = 1; s <= seeds; ++s)
                for (bool computerMagenta : {true, false})
                    playRound(tally, level, 1000.0 + s, p.pairing, computerMagenta);
        std::printf("%s: %ld rounds, mean length %.0f ticks, %ld draws, %ld cut off\n", p.name,
                    tally.rounds, double(tally.ticks) / double(tally.rounds), tally.draws,
                    tally.cutOff);
        bool alone = p.pairing == Pairing::ComputerAlone;
        report("computer", tally.computer, alone);
        if (!alone) report(p.opponent, tally.opponent, false);
    }
    return platformFinish(ProgramExit{0, ""});
}
