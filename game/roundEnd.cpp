// The round end: the wipe, the scores, the running-score file and the high-score table.
#include "game.h"
#include "highScores.h"

#include <cmath>

namespace {
void wipePlayfield(const Game& game) {
    for (int i = 0; i <= 239; ++i) {
        drawBox(80 + i, i, 559 - i, 479 - i, 0);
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

void drawWormResult(const Game& game, const Worm& w, int top) {
    bool magenta = w.code == MagentaWorm;
    drawBox(80, top, 89, top + 59, magenta ? 5 : 3);
    fillBox(80, top, 88, top + 58, magenta ? 13 : 11);
    fillBox(91, top, 139, top + 59, 8);
    if (w.dead)
        pasteTile(100, top + 20, game.bank[tileDeadHead]);
    else
        pasteTile(100, top + 20, game.bank[magenta ? tileMagentaHeadRight : tileCyanHeadRight]);
}

void printTotal(const Worm& w, int row, int total) {
    setTextColor(w.dead ? 8 : (w.code == MagentaWorm ? 13 : 11));
    moveTextCursor(row, 21);
    printNumber(total);
    newLine();
}
} // namespace

AfterRound endRound(Game& game) {
    delaySeconds(1.5);
    for (int i = 0; i < 50; ++i) pollKey(); // keys struck in the last moments of play
    if (game.settings.soundEnabled) playMusic(roundEndTune);
    wipePlayfield(game);
    showLevelName(game);
    drawWormResult(game, game.magenta, 40);
    drawWormResult(game, game.cyan, 120);
    int magentaRunning = 0, cyanRunning = 0;
    readRunningScores(magentaRunning, cyanRunning);
    int magentaTotal = addScores(magentaRunning, roundScore(game.magenta));
    int cyanTotal = addScores(cyanRunning, roundScore(game.cyan));
    writeRunningScores(game.magenta.dead ? 0 : magentaTotal, game.cyan.dead ? 0 : cyanTotal);
    printTotal(game.magenta, 5, magentaTotal);
    printTotal(game.cyan, 10, cyanTotal);
    HighScoreTable table = loadHighScores();
    showHighScores(game, table);
    if (cyanTotal <= magentaTotal) {
        offerHighScore(game, table, game.magenta, magentaTotal);
        offerHighScore(game, table, game.cyan, cyanTotal);
    } else {
        offerHighScore(game, table, game.cyan, cyanTotal);
        offerHighScore(game, table, game.magenta, magentaTotal);
    }
    saveHighScores(table);
    if (networkPlay(game)) return answerRoundEndOverNetwork(game);
    for (;;) {
        std::string key = waitKeyOrDemoPause(game);
        if (key == keyEscape) {
            quitGame(game);
            return AfterRound::End;
        }
        if (key == keyEnter) return AfterRound::NextLevel;
    }
}
