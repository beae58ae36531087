// The round end: the wipe, the scores, the running-score file and the high-score table.
#include "game.h"
#include "highScores.h"

#include <cmath>

namespace {
// Closes in from the edges with nested frames in colour 0, each a pixel further in. Half the
// height is enough, as top and bottom meet there.
void wipePlayfield(const Game& game) {
    for (int i = 0; i < fieldPixels / 2; ++i) {
        drawBox(fieldLeft + i, i, fieldRight - i, fieldPixels - 1 - i, 0);
        countingLoop(game.waitCount / 5);
    }
}

void showLevelName(const Game& game) {
    setTextColor(15);
    std::string title = game.level.levelTitle.substr(0, 24);
    // Kept: 39 - length / 2 with halves to the even neighbour: 9, 10 and 11 letters start at 34
    int column = int(std::nearbyint(39.0 - double(title.size()) / 2));
    moveTextCursor(1, column);
    printText(title);
    newLine();
}

PixelBox below(const PixelBox& box, int top) {
    return {box.left, box.top + top, box.right, box.bottom + top};
}

void drawWormResult(const Game& game, const Worm& w) {
    const WormTraits& traits = traitsOf(w);
    drawColourBox(traits, below(resultStripe, traits.resultTop));
    // Both worms share one layout, moved down by each worm's own resultTop.
    PixelBox grey = below(resultHeadBox, traits.resultTop);
    fillBox(grey.left, grey.top, grey.right, grey.bottom, 8);
    Tile head = w.dead ? tileDeadHead : traits.headRight;
    pasteTile(resultHead.x, resultHead.y + traits.resultTop, game.bank[head]);
}

void printTotal(const Worm& w, int total) {
    setTextColor(w.dead ? 8 : traitsOf(w).colour);
    moveTextCursor(traitsOf(w).totalRow, resultTotalColumn);
    printNumber(total);
    newLine();
}
} // namespace

AfterRound endRound(Game& game) {
    delaySeconds(1.5);
    bool escape = false;
    for (int i = 0; i < 50; ++i) escape |= pollKey() == keyEscape; // struck as play ended
    // Mended: in the demonstration an ESC among them was dropped too, so it went on.
    if (escape && demoMode(game)) {
        quitGame(game);
        return AfterRound::End;
    }
    if (game.settings.soundEnabled) playMusic(roundEndTune);
    wipePlayfield(game);
    showLevelName(game);
    drawWormResult(game, game.magenta);
    drawWormResult(game, game.cyan);
    int magentaRunning = 0, cyanRunning = 0;
    readRunningScores(magentaRunning, cyanRunning);
    int magentaTotal = addScores(magentaRunning, roundScore(game.magenta));
    int cyanTotal = addScores(cyanRunning, roundScore(game.cyan));
    writeRunningScores(game.magenta.dead ? 0 : magentaTotal, game.cyan.dead ? 0 : cyanTotal);
    printTotal(game.magenta, magentaTotal);
    printTotal(game.cyan, cyanTotal);
    HighScoreTable table = loadHighScores();
    const HighScoreTable asRead = table;
    showHighScores(game, table);
    std::vector<HighScoreEntry> entered;
    // In network play the game may end while a name is awaited (ESC here or there).
    auto offer = [&](const Worm& worm, int total) {
        if (networkPlay(game) && game.quit) return;
        bool otherTakes = networkPlay(game) && game.net.otherTableTakes[worm.code == CyanWorm];
        if (auto entry = offerHighScore(game, table, worm, total, otherTakes))
            entered.push_back(*entry);
    };
    if (magentaOfferedFirst(magentaTotal, cyanTotal)) {
        offer(game.magenta, magentaTotal);
        offer(game.cyan, cyanTotal);
    } else {
        offer(game.cyan, cyanTotal);
        offer(game.magenta, magentaTotal);
    }
    saveRoundEntries(game, asRead, table, entered);
    if (networkPlay(game)) return game.quit ? AfterRound::End : answerRoundEndOverNetwork(game);
    for (;;) {
        std::string key = waitKeyOrDemoPause(game);
        if (key == keyEscape) {
            quitGame(game);
            return AfterRound::End;
        }
        if (key == keyEnter) return AfterRound::NextLevel;
    }
}
